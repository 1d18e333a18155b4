#!/bin/bash
# The remote listing end to end against curl: a directory of 100,000 entries on
# one pyftpdlib server on loopback, listed by the program's listing worker into
# its file list (login, change of directory, LIST, parse, records), and fetched
# by curl with the same LIST into a file. Prints both times and the ratio
# ours / curl (goal: <= 1.5).
#
#   QORFTP_RESOURCES=build/QORFtp.rcc bench/remote/run_remote_bench.sh PATH/TO/qorftp_remote_bench [REPEATS] [ENTRIES]
#
# Each side runs REPEATS times (default 3), alternating, and keeps its best time.
set -euo pipefail

driver=${1:?usage: run_remote_bench.sh PATH/TO/qorftp_remote_bench [REPEATS] [ENTRIES]}
repeats=${2:-3}
entries=${3:-100000}
here=$(cd "$(dirname "$0")" && pwd)
server_script="$here/../../tests/fixtures/ftp_server.py"
command -v curl >/dev/null || { echo "curl is missing (apt-get install curl)" >&2; exit 1; }
/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null ||
    { echo "python3-pyftpdlib is missing (apt-get install python3-pyftpdlib)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qorftp-remote-bench-XXXXXX")
server_pid=
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

root="$work/root"
mkdir -p "$root/many"
echo "preparing $entries directory entries in $work" >&2
(cd "$root/many" && seq -f 'entry %06g.dat' 1 "$entries" | tr '\n' '\0' | xargs -0 touch)

user=bench
password=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
export QORFTP_TEST_FTP_PASSWORD="$password"
export QORFTP_FTP_PASSWORD="$password"
coproc SERVER { exec /usr/bin/python3 "$server_script" --root "$root" --user "$user"; }
server_pid=$SERVER_PID
read -r -t 20 port <&"${SERVER[0]}"
host="127.0.0.1:$port"
netrc="$work/netrc"
(umask 077 && printf 'machine 127.0.0.1 login %s password %s\n' "$user" "$password" >"$netrc")

now() { date +%s.%N; }
ours() { QT_QPA_PLATFORM=offscreen "$driver" "$host" "$user" /many "$entries"; }
curl_list() {
    local start end
    start=$(now)
    curl -sS --netrc-file "$netrc" -o "$work/listing" "ftp://$host/many/"
    end=$(now)
    [ "$(wc -l <"$work/listing")" -eq "$entries" ] || { echo "curl's listing is incomplete" >&2; exit 1; }
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

best_ours= best_curl=
for ((i = 0; i < repeats; i++)); do
    best_ours=$(min "$best_ours" "$(ours)")
    best_curl=$(min "$best_curl" "$(curl_list)")
done
ratio=$(awk -v o="$best_ours" -v c="$best_curl" 'BEGIN { printf "%.2f", o / c }')
printf 'listing of %d entries: ours %.3f s  curl %.3f s  ratio %s (goal <= 1.5)\n' \
    "$entries" "$best_ours" "$best_curl" "$ratio"
