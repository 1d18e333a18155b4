#!/bin/bash
# Measures the FTP library against curl and lftp on servers on loopback:
# download and upload of a 1 GiB file and the listing of a directory with
# 100,000 entries in plain FTP, on pyftpdlib and on vsftpd (a server in C, run
# as a plain user with bench/vsftpd.conf), and download and upload of the same
# file over explicit TLS on pyftpdlib (ftpes:// against curl --ssl-reqd and lftp
# with ftp:ssl-force, all trusting the bench's own certificate authority).
#
#   bench/ftp/run_ftp_bench.sh PATH/TO/qorftp_ftp_bench [REPEATS] [MIB]
#
# Each client runs REPEATS times (default 5) per measurement, in turns. Each
# line gives, per client, the best, the median and the worst time in seconds;
# then the ratio of our best to the best of the faster peer and of our median
# to the faster peer's median (goal: <= 1.0), and our worst run against our
# median (goal: <= 1.5). Before every timed run, and outside its time, the
# file that the run before moved is removed and the page cache's dirty pages
# are written out (sync): a gigabyte left dirty by the run before would
# otherwise be written back in the middle of the next one.
# The load average is printed before and after the runs: other work on the
# machine makes runs slow.
#
# With QORFTP_BENCH_TRACE=FILE every timed run also adds a line to FILE: its
# seconds, the client's user and system seconds, how much of the served file
# was in the page cache, and what the disk read, wrote and discarded, the
# hypervisor's steal and the memory the machine handed back meanwhile. A slow
# run then shows where its time went; on a virtual machine, single runs that
# copy a gigabyte into new page-cache pages at times spend a second more in the
# kernel, for every client alike.
# QORFTP_BENCH_RUNS picks measurements by name (default all of them:
# "pyftpdlib:download pyftpdlib:upload pyftpdlib:list pyftpdlib:tls_download
# pyftpdlib:tls_upload vsftpd:download vsftpd:upload vsftpd:list").
# QORFTP_BENCH_BUSY=N runs N processes that only spin beside every run (N = the
# number of cores keeps every core busy): a client whose loop suffers from
# contention shows it in its worst run.
# Everything lives in a temporary directory that is removed at the end; the
# servers and the busy processes are stopped.
set -euo pipefail

driver=${1:?usage: run_ftp_bench.sh PATH/TO/qorftp_ftp_bench [REPEATS] [MIB]}
repeats=${2:-5}
mib=${3:-1024} # the size of the file moved, 1 GiB unless given
source "$(cd "$(dirname "$0")" && pwd)/../bench_ftp_server.sh"
command -v lftp >/dev/null || { echo "lftp is missing (apt-get install lftp)" >&2; exit 1; }
bench_work_dir qorftp-bench

root="$work/root"
mkdir -p "$root/many" "$work/local"
echo "preparing a $mib MiB file and 100,000 directory entries in $work" >&2
head -c $((mib * 1024 * 1024)) /dev/urandom >"$root/big.bin"
cp "$root/big.bin" "$work/local/upload.bin"
(cd "$root/many" && seq -f 'entry-%06g.dat' 1 100000 | xargs touch)

bench_start_server "$root"
plain_host=$host
plain_user=$user
bench_make_certificates
bench_start_server "$root" --tls explicit --certificate "$work/tls/server.pem" --key "$work/tls/server.key"
tls_host=$host
bench_start_vsftpd "$root"
authority="$work/tls/authority.pem"
# lftp takes the password from LFTP_PASSWORD (never the command line); a home
# of its own keeps the user's settings out of the measurement.
lftp_home="$work/lftp-home"
mkdir -p "$lftp_home"
lftp_run() {
    HOME="$lftp_home" LFTP_PASSWORD="$password" lftp -c "set cmd:interactive false; set net:max-retries 1; $1"
}
# The plain measurements run on the server named by $srv_host and $srv_user.
lftp_plain() { echo "set ftp:ssl-allow false; open --env-password -u $srv_user ftp://$srv_host"; }
lftp_tls="set ftp:ssl-force true; set ftp:ssl-protect-data true; set ssl:ca-file $authority; open --env-password -u $user ftp://$tls_host"

dl="$work/local/dl.bin"
# Runs a command after removing what the run before moved and writing out dirty
# pages, and prints its wall-clock seconds.
timed() {
    local start end counters_before cached_before cpu_before
    rm -f "$dl" "$root/up.bin"
    sync
    [ -z "${QORFTP_BENCH_TRACE:-}" ] ||
        { cached_before=$(cached_mib "$root/big.bin"); counters_before=$(machine_counters)
          save_children_cpu "$work/cpu-before"; cpu_before=$(cat "$work/cpu-before"); }
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
    [ -z "${QORFTP_BENCH_TRACE:-}" ] || trace_run "${server:-} $1" "$start" "$end" "$cpu_before" "$cached_before" \
        "$counters_before" >>"$QORFTP_BENCH_TRACE"
}

ours_download() { "$driver" "ftp://$srv_host" "$srv_user" - get big.bin "$dl" binary; }
curl_download() { curl -sS --netrc-file "$netrc" -o "$dl" "ftp://$srv_user@$srv_host/big.bin"; }
lftp_download() { lftp_run "$(lftp_plain); get big.bin -o $dl"; }
ours_upload() { "$driver" "ftp://$srv_host" "$srv_user" - put "$work/local/upload.bin" up.bin binary; }
curl_upload() { curl -sS --netrc-file "$netrc" -T "$work/local/upload.bin" "ftp://$srv_user@$srv_host/up.bin"; }
lftp_upload() { lftp_run "$(lftp_plain); put $work/local/upload.bin -o up.bin"; }
ours_list() { "$driver" "ftp://$srv_host" "$srv_user" - list many "$work/local/listing"; }
curl_list() { curl -sS --netrc-file "$netrc" -o "$work/local/listing" "ftp://$srv_user@$srv_host/many/"; }
lftp_list() { lftp_run "$(lftp_plain); cd many; ls > $work/local/listing"; }
ours_tls_download() { SSL_CERT_FILE="$authority" "$driver" "ftpes://$tls_host" "$user" - get big.bin "$dl" binary; }
curl_tls_download() { curl -sS --ssl-reqd --cacert "$authority" --netrc-file "$netrc" -o "$dl" "ftp://$tls_host/big.bin"; }
lftp_tls_download() { lftp_run "$lftp_tls; get big.bin -o $dl"; }
ours_tls_upload() { SSL_CERT_FILE="$authority" "$driver" "ftpes://$tls_host" "$user" - put "$work/local/upload.bin" up.bin binary; }
curl_tls_upload() { curl -sS --ssl-reqd --cacert "$authority" --netrc-file "$netrc" -T "$work/local/upload.bin" "ftp://$tls_host/up.bin"; }
lftp_tls_upload() { lftp_run "$lftp_tls; put $work/local/upload.bin -o up.bin"; }

servers=(pyftpdlib vsftpd)
use_server() {
    case $1 in
        pyftpdlib) srv_host=$plain_host srv_user=$plain_user ;;
        vsftpd) srv_host=$vsftpd_host srv_user=$vsftpd_user ;;
    esac
}

# Checks once that every client moves the right bytes before timing them.
for client in ours curl lftp; do
    rm -f "$dl"
    "${client}_tls_download" >/dev/null && cmp -s "$root/big.bin" "$dl" ||
        { echo "$client: tls_download differs" >&2; exit 1; }
done
for server in "${servers[@]}"; do
    use_server "$server"
    for client in ours curl lftp; do
        rm -f "$dl" "$root/up.bin"
        "${client}_download" >/dev/null && cmp -s "$root/big.bin" "$dl" ||
            { echo "$client: download on $server differs" >&2; exit 1; }
        "${client}_upload" >/dev/null && cmp -s "$work/local/upload.bin" "$root/up.bin" ||
            { echo "$client: upload on $server differs" >&2; exit 1; }
        "${client}_list" >/dev/null && [ "$(wc -l <"$work/local/listing")" -eq 100000 ] ||
            { echo "$client: the listing on $server is incomplete" >&2; exit 1; }
    done
done

runs=${QORFTP_BENCH_RUNS:-pyftpdlib:download pyftpdlib:upload pyftpdlib:list pyftpdlib:tls_download
    pyftpdlib:tls_upload vsftpd:download vsftpd:upload vsftpd:list}
busy=${QORFTP_BENCH_BUSY:-0}
for ((i = 0; i < busy; i++)); do
    # Spins without a system call; stopped with the servers at the end.
    /bin/sh -c 'while :; do :; done' &
    server_pids+=($!)
done
echo "busy processes beside the runs: $busy"
echo "load average before the runs: $(cut -d ' ' -f 1-3 /proc/loadavg)"
printf '%-22s %-23s %-23s %-23s %s\n' "seconds" "ours best/median/worst" "curl" "lftp" \
    "ratio best, median (peer); worst/median"
for run in $runs; do
    server=${run%%:*} what=${run#*:}
    use_server "$server"
    declare -A times=([ours]= [curl]= [lftp]=)
    for ((i = 0; i < repeats; i++)); do
        for client in ours curl lftp; do
            times[$client]+="$(timed "${client}_$what") "
        done
    done
    read -r o_min o_med o_max < <(tr ' ' '\n' <<<"${times[ours]}" | grep . | stats)
    read -r c_min c_med c_max < <(tr ' ' '\n' <<<"${times[curl]}" | grep . | stats)
    read -r l_min l_med l_max < <(tr ' ' '\n' <<<"${times[lftp]}" | grep . | stats)
    read -r peer p_min p_med < <(awk -v c="$c_min" -v cm="$c_med" -v l="$l_min" -v lm="$l_med" \
        'BEGIN { if (c <= l) print "curl", c, cm; else print "lftp", l, lm }')
    awk -v w="$server $what" -v om="$o_min" -v od="$o_med" -v ox="$o_max" -v cm="$c_min" -v cd="$c_med" \
        -v cx="$c_max" -v lm="$l_min" -v ld="$l_med" -v lx="$l_max" -v p="$peer" -v pm="$p_min" \
        -v pd="$p_med" 'BEGIN {
            printf "%-22s %6.3f %6.3f %6.3f   %6.3f %6.3f %6.3f   %6.3f %6.3f %6.3f   %.2f, %.2f (%s); %.2f\n",
                w, om, od, ox, cm, cd, cx, lm, ld, lx, om / pm, od / pd, p, ox / od }'
    unset times
done
# The machine's own steadiness, without a network or an FTP client: the served
# file copied by dd into a new file, as often as the three clients download.
# A worst run far above the median here comes from the machine's page cache.
copy_into_page_cache() { dd if="$root/big.bin" of="$dl" bs=1M status=none; }
server=machine control=
for ((i = 0; i < 3 * repeats; i++)); do
    control+="$(timed copy_into_page_cache) "
done
read -r d_min d_med d_max < <(tr ' ' '\n' <<<"$control" | grep . | stats)
awk -v m="$d_min" -v d="$d_med" -v x="$d_max" 'BEGIN {
    printf "%-22s %6.3f %6.3f %6.3f   (dd into the page cache; worst/median %.2f)\n", "machine control", m, d, x, x / d }'
echo "load average after the runs: $(cut -d ' ' -f 1-3 /proc/loadavg)"
