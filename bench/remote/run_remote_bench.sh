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
source "$(cd "$(dirname "$0")" && pwd)/../bench_ftp_server.sh"
bench_work_dir qorftp-remote-bench

root="$work/root"
mkdir -p "$root/many"
echo "preparing $entries directory entries in $work" >&2
(cd "$root/many" && seq -f 'entry %06g.dat' 1 "$entries" | tr '\n' '\0' | xargs -0 touch)

bench_start_server "$root"

# ftp:// as curl: no AUTH TLS asked first.
ours() { QT_QPA_PLATFORM=offscreen "$driver" "ftp://$host" "$user" /many "$entries"; }
curl_list() {
    local start end
    start=$(now)
    curl -sS --netrc-file "$netrc" -o "$work/listing" "ftp://$host/many/"
    end=$(now)
    [ "$(wc -l <"$work/listing")" -eq "$entries" ] || { echo "curl's listing is incomplete" >&2; exit 1; }
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

best_ours= best_curl=
for ((i = 0; i < repeats; i++)); do
    best_ours=$(min "$best_ours" "$(ours)")
    best_curl=$(min "$best_curl" "$(curl_list)")
done
ratio=$(awk -v o="$best_ours" -v c="$best_curl" 'BEGIN { printf "%.2f", o / c }')
printf 'listing of %d entries: ours %.3f s  curl %.3f s  ratio %s (goal <= 1.5)\n' \
    "$entries" "$best_ours" "$best_curl" "$ratio"
