#!/bin/bash
# The remote listing end to end against curl: a directory of 100,000 entries on
# one pyftpdlib server on loopback, listed by the program's listing worker into
# its file list (login, change of directory, MLSD where the server offers it,
# else LIST, parse, records), and fetched by curl with the same command into a
# file (`-X MLSD` where we send MLSD: the server's MLSD costs it more than LIST,
# and both sides pay it alike).
#
#   QORFTP_RESOURCES=$PWD/build/QORFtp.rcc bench/remote/run_remote_bench.sh PATH/TO/qorftp_remote_bench [REPEATS] [ENTRIES]
#
# QORFTP_BENCH_SERVER_OPTIONS adds options of tests/fixtures/ftp_server.py: with
# "--no-mlst" the server offers no MLSD and the program lists with LIST, as curl.
# QORFTP_BENCH_CURL_COMMAND=LIST makes curl list with LIST whatever we send.
#
# Each side runs REPEATS times (default 5), in turns. Prints the best, median and
# worst seconds of each, the ratios ours / curl of the best and of the medians
# (goal: <= 1.2), our worst run against our median (goal: <= 1.5), and the heap
# the listed records hold, in bytes per record (goal: <= 300).
set -euo pipefail

driver=${1:?usage: run_remote_bench.sh PATH/TO/qorftp_remote_bench [REPEATS] [ENTRIES]}
repeats=${2:-5}
entries=${3:-100000}
source "$(cd "$(dirname "$0")" && pwd)/../bench_ftp_server.sh"
bench_work_dir qorftp-remote-bench

root="$work/root"
mkdir -p "$root/many"
echo "preparing $entries directory entries in $work" >&2
(cd "$root/many" && seq -f 'entry %06g.dat' 1 "$entries" | tr '\n' '\0' | xargs -0 touch)

# shellcheck disable=SC2086 # the options are words of their own
bench_start_server "$root" ${QORFTP_BENCH_SERVER_OPTIONS:-}
curl_command=MLSD
[[ " ${QORFTP_BENCH_SERVER_OPTIONS:-} " != *" --no-mlst "* ]] || curl_command=LIST
curl_command=${QORFTP_BENCH_CURL_COMMAND:-$curl_command}

# ftp:// as curl: no AUTH TLS asked first. Prints seconds and bytes per record.
ours() { QT_QPA_PLATFORM=offscreen "$driver" "ftp://$host" "$user" /many "$entries" 2>/dev/null; }
curl_list() {
    local start end
    start=$(now)
    curl -sS --netrc-file "$netrc" -X "$curl_command" -o "$work/listing" "ftp://$host/many/"
    end=$(now)
    # An MLSD listing may name the directory itself too.
    [ "$(grep -vc 'type=cdir' "$work/listing")" -eq "$entries" ] ||
        { echo "curl's listing is incomplete" >&2; exit 1; }
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

ours_times= curl_times= record_bytes=
for ((i = 0; i < repeats; i++)); do
    read -r seconds bytes < <(ours) || true
    [ -n "${bytes:-}" ] || { echo "our listing failed (QORFTP_RESOURCES an absolute path?)" >&2; exit 1; }
    ours_times+="$seconds"$'\n'
    record_bytes+="$bytes"$'\n'
    curl_times+="$(curl_list)"$'\n'
done
read -r o_min o_med o_max < <(grep . <<<"$ours_times" | stats)
read -r c_min c_med c_max < <(grep . <<<"$curl_times" | stats)
read -r b_min b_med b_max < <(grep . <<<"$record_bytes" | stats)
printf 'listing of %d entries, seconds best/median/worst: ours %.3f %.3f %.3f  curl (%s) %.3f %.3f %.3f\n' \
    "$entries" "$o_min" "$o_med" "$o_max" "$curl_command" "$c_min" "$c_med" "$c_max"
awk -v om="$o_min" -v od="$o_med" -v ox="$o_max" -v cm="$c_min" -v cd="$c_med" 'BEGIN {
    printf "ratio ours/curl: best %.2f, median %.2f (goal <= 1.2); our worst/median %.2f (goal <= 1.5)\n",
        om / cm, od / cd, ox / od }'
printf 'heap per listed record: %.0f bytes (median; goal <= 300)\n' "$b_med"
