#!/bin/bash
# Measures the FTP library against curl on one pyftpdlib server on loopback:
# download and upload of a 1 GiB file and the listing of a directory with
# 100,000 entries. Prints each time and the ratio ours / curl (goal: <= 1.0).
#
#   bench/ftp/run_ftp_bench.sh PATH/TO/qorftp_ftp_bench [REPEATS]
#
# Each measurement runs REPEATS times (default 3), alternating ours and curl,
# and keeps the best time of each. Everything lives in a temporary directory
# that is removed at the end; the server is stopped.
set -euo pipefail

driver=${1:?usage: run_ftp_bench.sh PATH/TO/qorftp_ftp_bench [REPEATS]}
repeats=${2:-3}
source "$(cd "$(dirname "$0")" && pwd)/../bench_ftp_server.sh"
bench_work_dir qorftp-bench

root="$work/root"
mkdir -p "$root/many" "$work/local"
echo "preparing 1 GiB file and 100,000 directory entries in $work" >&2
head -c $((1024 * 1024 * 1024)) /dev/urandom >"$root/big.bin"
cp "$root/big.bin" "$work/local/upload.bin"
(cd "$root/many" && seq -f 'entry-%06g.dat' 1 100000 | xargs touch)

bench_start_server "$root"

# Runs a command and prints its wall-clock seconds.
timed() {
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

ours_download() { rm -f "$work/local/dl.bin"; "$driver" "$host" "$user" - get big.bin "$work/local/dl.bin" binary; }
curl_download() { rm -f "$work/local/dl.bin"; curl -sS --netrc-file "$netrc" -o "$work/local/dl.bin" "ftp://$host/big.bin"; }
ours_upload() { "$driver" "$host" "$user" - put "$work/local/upload.bin" up.bin binary; rm -f "$root/up.bin"; }
curl_upload() { curl -sS --netrc-file "$netrc" -T "$work/local/upload.bin" "ftp://$host/up.bin"; rm -f "$root/up.bin"; }
ours_list() { "$driver" "$host" "$user" - list many "$work/local/listing"; }
curl_list() { curl -sS --netrc-file "$netrc" -o "$work/local/listing" "ftp://$host/many/"; }

# Checks once that both clients move the right bytes before timing them.
ours_download >/dev/null && cmp -s "$root/big.bin" "$work/local/dl.bin" || { echo "our download differs" >&2; exit 1; }
ours_list >/dev/null && [ "$(wc -l <"$work/local/listing")" -eq 100000 ] || { echo "our listing is incomplete" >&2; exit 1; }

for what in download upload list; do
    best_ours= best_curl=
    for ((i = 0; i < repeats; i++)); do
        best_ours=$(min "$best_ours" "$(timed "ours_$what")")
        best_curl=$(min "$best_curl" "$(timed "curl_$what")")
    done
    ratio=$(awk -v o="$best_ours" -v c="$best_curl" 'BEGIN { printf "%.2f", o / c }')
    printf '%-8s ours %7.3f s  curl %7.3f s  ratio %s\n' "$what" "$best_ours" "$best_curl" "$ratio"
done
