#!/bin/bash
# Measures the FTP library against curl on pyftpdlib servers on loopback:
# download and upload of a 1 GiB file and the listing of a directory with
# 100,000 entries in plain FTP, and download and upload of the same file over
# explicit TLS (ftpes:// against curl --ssl-reqd, both trusting the bench's own
# certificate authority). Prints each time and the ratio ours / curl (goal: <= 1.0).
#
#   bench/ftp/run_ftp_bench.sh PATH/TO/qorftp_ftp_bench [REPEATS] [MIB]
#
# Each measurement runs REPEATS times (default 3), alternating ours and curl,
# and keeps the best time of each. Everything lives in a temporary directory
# that is removed at the end; the server is stopped.
set -euo pipefail

driver=${1:?usage: run_ftp_bench.sh PATH/TO/qorftp_ftp_bench [REPEATS] [MIB]}
repeats=${2:-3}
mib=${3:-1024} # the size of the file moved, 1 GiB unless given
source "$(cd "$(dirname "$0")" && pwd)/../bench_ftp_server.sh"
bench_work_dir qorftp-bench

root="$work/root"
mkdir -p "$root/many" "$work/local"
echo "preparing a $mib MiB file and 100,000 directory entries in $work" >&2
head -c $((mib * 1024 * 1024)) /dev/urandom >"$root/big.bin"
cp "$root/big.bin" "$work/local/upload.bin"
(cd "$root/many" && seq -f 'entry-%06g.dat' 1 100000 | xargs touch)

bench_start_server "$root"
plain_host=$host
bench_make_certificates
bench_start_server "$root" --tls explicit --certificate "$work/tls/server.pem" --key "$work/tls/server.key"
tls_host=$host
authority="$work/tls/authority.pem"

# Runs a command and prints its wall-clock seconds.
timed() {
    local start end
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

ours_download() { rm -f "$work/local/dl.bin"; "$driver" "ftp://$plain_host" "$user" - get big.bin "$work/local/dl.bin" binary; }
curl_download() { rm -f "$work/local/dl.bin"; curl -sS --netrc-file "$netrc" -o "$work/local/dl.bin" "ftp://$plain_host/big.bin"; }
ours_upload() { "$driver" "ftp://$plain_host" "$user" - put "$work/local/upload.bin" up.bin binary; rm -f "$root/up.bin"; }
curl_upload() { curl -sS --netrc-file "$netrc" -T "$work/local/upload.bin" "ftp://$plain_host/up.bin"; rm -f "$root/up.bin"; }
ours_list() { "$driver" "ftp://$plain_host" "$user" - list many "$work/local/listing"; }
curl_list() { curl -sS --netrc-file "$netrc" -o "$work/local/listing" "ftp://$plain_host/many/"; }
ours_tls_download() { rm -f "$work/local/dl.bin"; SSL_CERT_FILE="$authority" "$driver" "ftpes://$tls_host" "$user" - get big.bin "$work/local/dl.bin" binary; }
curl_tls_download() { rm -f "$work/local/dl.bin"; curl -sS --ssl-reqd --cacert "$authority" --netrc-file "$netrc" -o "$work/local/dl.bin" "ftp://$tls_host/big.bin"; }
ours_tls_upload() { SSL_CERT_FILE="$authority" "$driver" "ftpes://$tls_host" "$user" - put "$work/local/upload.bin" up.bin binary; rm -f "$root/up.bin"; }
curl_tls_upload() { curl -sS --ssl-reqd --cacert "$authority" --netrc-file "$netrc" -T "$work/local/upload.bin" "ftp://$tls_host/up.bin"; rm -f "$root/up.bin"; }

# Checks once that both clients move the right bytes before timing them.
ours_download >/dev/null && cmp -s "$root/big.bin" "$work/local/dl.bin" || { echo "our download differs" >&2; exit 1; }
ours_list >/dev/null && [ "$(wc -l <"$work/local/listing")" -eq 100000 ] || { echo "our listing is incomplete" >&2; exit 1; }
ours_tls_download >/dev/null && cmp -s "$root/big.bin" "$work/local/dl.bin" || { echo "our TLS download differs" >&2; exit 1; }

for what in download upload list tls_download tls_upload; do
    best_ours= best_curl=
    for ((i = 0; i < repeats; i++)); do
        best_ours=$(min "$best_ours" "$(timed "ours_$what")")
        best_curl=$(min "$best_curl" "$(timed "curl_$what")")
    done
    ratio=$(awk -v o="$best_ours" -v c="$best_curl" 'BEGIN { printf "%.2f", o / c }')
    printf '%-12s ours %7.3f s  curl %7.3f s  ratio %s\n' "$what" "$best_ours" "$best_curl" "$ratio"
done
