#!/bin/bash
# Moves whole folders: a tree of 500 files of 1 to 100 KB in 10 directories,
# and a folder holding one 100 MiB file, down from and up to vsftpd, with our
# batch against lftp's `mirror --parallel=N` (and `mirror -R`) at the same N
# (1 and 4; the big file with 1), on plain loopback and over a link with a
# round trip of 20 ms.
#
#   bench/ftp/run_folder_bench.sh DRIVER [REPEATS] [RTT_MS] [BIG_MIB] [LINKS]
#
# DRIVER moves a folder the way ours does: qorftp_batch_bench (the program's
# batch engine; `ninja bench_folders`) or qorftp_folder_bench (a plain
# sequence of library calls over N connections; `ninja bench_folders_library`).
# LINKS: both (default), loopback or rtt.
#
# The link is bench/ftp/delay_proxy.py: vsftpd listens on 127.0.0.2 and names
# 127.0.0.1 in its passive answers; the proxy listens on 127.0.0.1 at the
# control port and every passive port, and hands every chunk on, in each
# direction, half a round trip after it came (no netem needed). Plain loopback
# is a second vsftpd on 127.0.0.1 serving the same directory.
#
# Each client runs REPEATS times (default 3) per line, in turns. A line gives
# each client's best and median seconds (connection, login and logoff
# included), the ratio of ours to lftp's (goal: at most 0.8 over the link, 1.0
# on loopback), and over the link the round trips per file the proxy counted:
# how often a client spoke on a control connection after the server had
# spoken, divided by the files moved. Both clients keep their defaults (lftp's
# mirror -R also sets each file's time and mode, one command each). Everything
# lives in a temporary directory that is removed at the end; the servers and
# the proxy are stopped.
set -euo pipefail

driver=${1:?usage: run_folder_bench.sh DRIVER [REPEATS] [RTT_MS] [BIG_MIB] [LINKS]}
repeats=${2:-3}
rtt_ms=${3:-20}
big_mib=${4:-100}
links=${5:-both}
case $links in
both) links=(loopback "rtt $rtt_ms ms") ;;
loopback) links=(loopback) ;;
rtt) links=("rtt $rtt_ms ms") ;;
*) echo "LINKS is both, loopback or rtt" >&2; exit 2 ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../bench_ftp_server.sh"
command -v lftp >/dev/null || { echo "lftp is missing (apt-get install lftp)" >&2; exit 1; }
bench_work_dir qorftp-folder-bench

root="$work/root"
mkdir -p "$root/tree" "$root/big" "$work/local"
echo "preparing 500 files in 10 directories and a $big_mib MiB file in $work" >&2
/usr/bin/python3 - "$root/tree" <<'EOF'
import os, random, sys
sizes = random.Random(24)
for d in range(10):
    directory = os.path.join(sys.argv[1], "dir%02d" % d)
    os.makedirs(directory)
    for f in range(50):
        with open(os.path.join(directory, "file%03d.dat" % f), "wb") as out:
            out.write(os.urandom(sizes.randint(1024, 100 * 1024)))
EOF
head -c $((big_mib * 1024 * 1024)) /dev/urandom >"$root/big/big.bin"
cp -r "$root/tree" "$root/big" "$work/local/"
chmod -R a+rX "$root"
files_of() { [ "$1" = tree ] && echo 500 || echo 1; }

# The link: the proxy picks the ports, the server listens behind it.
stats_file="$work/proxy.json"
port_file="$work/proxy.ports"
mkfifo "$port_file"
/usr/bin/python3 "$here/delay_proxy.py" --rtt-ms "$rtt_ms" --stats "$stats_file" >"$port_file" &
proxy_pid=$!
server_pids+=("$proxy_pid")
read -r control first_passive last_passive <"$port_file"
rm -f "$port_file"
password=bench # vsftpd's anonymous login asks for none
netrc="$work/netrc"
bench_start_vsftpd "$root" 127.0.0.2 "$control" "$first_passive" "$last_passive"
bench_start_vsftpd "$root"
loopback_host=$vsftpd_host
link_host="127.0.0.1:$control"
export QORFTP_FTP_PASSWORD=bench

lftp_home="$work/lftp-home"
mkdir -p "$lftp_home"
lftp_run() {
    HOME="$lftp_home" lftp -c "set cmd:interactive false; set net:max-retries 1; set ftp:ssl-allow false; \
open -u anonymous,bench ftp://$1; $2"
}
# What each client does: $1 host, $2 the folder (tree or big), $3
# connections. The folder lands in $work/down/ or the server's up/ under its
# own name.
ours_download() { "$driver" "ftp://$1" anonymous - download "$2" "$work/down" "$3"; }
ours_upload() { "$driver" "ftp://$1" anonymous - upload "$work/local/$2" up "$3"; }
lftp_download() { lftp_run "$1" "mirror --parallel=$3 $2 $work/down/$2"; }
lftp_upload() { lftp_run "$1" "mirror -R --parallel=$3 $work/local/$2 up/$2"; }

# Before each run, outside its time: what the run before moved goes, and
# dirty pages are written out.
clean() {
    rm -rf "$work/down" "$root/up"
    mkdir -p "$work/down"
    sync
}
proxy_counts() { kill -USR1 "$proxy_pid"; }
turns_since_counted() {
    sleep 0.3 # the last chunks of the run cross the proxy
    rm -f "$stats_file"
    proxy_counts
    while [ ! -s "$stats_file" ]; do sleep 0.05; done
    /usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["turns"])' "$stats_file"
}

# Checks once that both clients move every byte, both ways, over the link.
for client in ours lftp; do
    clean
    "${client}_download" "$link_host" tree 4 >/dev/null && diff -r "$root/tree" "$work/down/tree" >/dev/null ||
        { echo "$client: the downloaded tree differs" >&2; exit 1; }
    clean
    "${client}_upload" "$link_host" tree 4 >/dev/null && diff -r "$work/local/tree" "$root/up/tree" >/dev/null ||
        { echo "$client: the uploaded tree differs" >&2; exit 1; }
done

echo "load average before the runs: $(cut -d ' ' -f 1-3 /proc/loadavg)"
printf '%-38s %-15s %-15s %-13s %s\n' "seconds, best and median of $repeats" ours lftp \
    "ours/lftp" "round trips per file (ours, lftp)"
for link in "${links[@]}"; do
    host=$loopback_host
    [ "$link" = loopback ] || host=$link_host
    for run in tree:download:1 tree:download:4 tree:upload:1 tree:upload:4 big:download:1 big:upload:1; do
        IFS=: read -r what direction connections <<<"$run"
        declare -A times=([ours]= [lftp]=) turns=([ours]=0 [lftp]=0)
        for ((i = 0; i < repeats; i++)); do
            for client in ours lftp; do
                clean
                [ "$link" = loopback ] || { proxy_counts; sleep 0.2; }
                start=$(now)
                "${client}_$direction" "$host" "$what" "$connections" >/dev/null
                end=$(now)
                times[$client]+="$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }') "
                [ "$link" = loopback ] || turns[$client]=$(turns_since_counted)
            done
        done
        read -r o_min o_med _ < <(tr ' ' '\n' <<<"${times[ours]}" | grep . | stats)
        read -r l_min l_med _ < <(tr ' ' '\n' <<<"${times[lftp]}" | grep . | stats)
        per_file=
        [ "$link" = loopback ] || per_file=$(awk -v o="${turns[ours]}" -v l="${turns[lftp]}" \
            -v f="$(files_of "$what")" 'BEGIN { printf "%.2f, %.2f", o / f, l / f }')
        awk -v w="$link, $what $direction N=$connections" -v om="$o_min" -v od="$o_med" \
            -v lm="$l_min" -v ld="$l_med" -v t="$per_file" 'BEGIN {
            printf "%-38s %6.2f %6.2f   %6.2f %6.2f   %5.2f %5.2f   %s\n", w, om, od, lm, ld, om / lm, od / ld, t }'
        unset times turns
    done
done
echo "load average after the runs: $(cut -d ' ' -f 1-3 /proc/loadavg)"
