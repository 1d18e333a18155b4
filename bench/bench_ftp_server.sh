# Sourced by the FTP benchmark scripts: checks the tools, makes a work directory
# that is removed at the end, starts pyftpdlib on loopback and stops it again.
#
#   bench_work_dir NAME      sets $work to a fresh directory (removed on exit)
#   bench_start_server ROOT [SERVER OPTION...]
#                            serves ROOT (more servers may run side by side; the
#                            options go to tests/fixtures/ftp_server.py, e.g. --tls);
#                            sets $user, $host and $netrc and exports the password
#                            for our drivers (never on a command line)
#   bench_start_vsftpd ROOT [ADDRESS PORT FIRST_PASSIVE LAST_PASSIVE]
#                            serves ROOT with vsftpd (bench/vsftpd.conf) as a
#                            plain user (nobody when the script runs as root,
#                            which then hands ROOT to that user); sets
#                            $vsftpd_host and $vsftpd_user (anonymous), after
#                            bench_start_server, whose netrc it extends. By
#                            default on 127.0.0.1, a free port, any passive
#                            port; else on ADDRESS:PORT with that passive range
#                            (passive answers always name 127.0.0.1)
#   stats                    best, median and worst of the numbers on stdin
#   bench_make_certificates  makes $work/tls/authority.pem and a certificate for
#                            127.0.0.1 that it signs ($work/tls/server.pem, .key)

bench_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server_script="$bench_here/../tests/fixtures/ftp_server.py"
command -v curl >/dev/null || { echo "curl is missing (apt-get install curl)" >&2; exit 1; }
/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null ||
    { echo "python3-pyftpdlib is missing (apt-get install python3-pyftpdlib)" >&2; exit 1; }

work=
password=
server_pids=()
bench_cleanup() {
    local pid
    for pid in "${server_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    [ -z "$work" ] || rm -rf "$work"
}
trap bench_cleanup EXIT

bench_work_dir() { work=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX"); }

bench_start_server() {
    user=bench
    local root=$1
    shift
    # One password for all servers of the run, so that one netrc serves them all.
    password=${password:-$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')}
    export QORFTP_TEST_FTP_PASSWORD="$password"
    export QORFTP_FTP_PASSWORD="$password"
    # The server prints its port once it listens.
    local port_file="$work/port.$RANDOM"
    mkfifo "$port_file"
    /usr/bin/python3 "$server_script" --root "$root" --user "$user" "$@" >"$port_file" &
    server_pids+=($!)
    read -r -t 20 port <"$port_file"
    rm -f "$port_file"
    host="127.0.0.1:$port"
    netrc="$work/netrc"
    (umask 077 && printf 'machine 127.0.0.1 login %s password %s\n' "$user" "$password" >"$netrc")
}

bench_start_vsftpd() {
    local root=$1 address=${2:-127.0.0.1} port=${3:-} first=${4:-0} last=${5:-0} run_as=()
    [ -x /usr/sbin/vsftpd ] || { echo "vsftpd is missing (apt-get install vsftpd)" >&2; exit 1; }
    [ -n "$port" ] ||
        port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    sed -e "s|@ROOT@|$root|" -e "s|@PORT@|$port|" -e "s|@ADDRESS@|$address|" \
        -e "s|@FIRST_PASSIVE@|$first|" -e "s|@LAST_PASSIVE@|$last|" \
        "$bench_here/vsftpd.conf" >"$work/vsftpd.conf.$port"
    if [ "$(id -u)" -eq 0 ]; then
        # vsftpd reads a configuration only from the user it runs as.
        chmod o+x "$work"
        chown nobody "$root" "$work/vsftpd.conf.$port"
        run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    "${run_as[@]}" /usr/sbin/vsftpd "$work/vsftpd.conf.$port" </dev/null >/dev/null 2>&1 &
    server_pids+=($!)
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        (exec 3<>"/dev/tcp/$address/$port") 2>/dev/null && break
        sleep 0.05
    done
    ((tries < 100)) || { echo "vsftpd did not start" >&2; exit 1; }
    vsftpd_host="$address:$port"
    vsftpd_user=anonymous
    # curl picks the netrc line by the login the URL names.
    printf 'machine 127.0.0.1 login %s password %s\n' "$vsftpd_user" "$password" >>"$netrc"
}

bench_make_certificates() {
    command -v openssl >/dev/null || { echo "openssl is missing (apt-get install openssl)" >&2; exit 1; }
    local dir="$work/tls" ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2)
    mkdir -p "$dir"
    openssl req -x509 "${ec[@]}" -subj "/CN=QORFtp bench authority" \
        -keyout "$dir/authority.key" -out "$dir/authority.pem" 2>/dev/null
    openssl req -x509 "${ec[@]}" -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 \
        -CA "$dir/authority.pem" -CAkey "$dir/authority.key" \
        -keyout "$dir/server.key" -out "$dir/server.pem" 2>/dev/null
}

now() { date +%s.%N; }
# min, median and max of the numbers on stdin, one a line.
stats() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.3f\n", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'; }

# What the machine did so far, as numbers to subtract: the disk's reads, writes
# and discards in sectors (block device holding $work), the processor time the
# hypervisor took from this machine (steal, in ticks), and the free memory the
# guest handed back to the hypervisor (KiB; 0 where the kernel does not say).
machine_counters() {
    local dev reported=/sys/module/page_reporting/parameters/reported_kib
    dev=$(basename "$(df --output=source "$work" | tail -1)")
    { awk '{ print $3, $7, $14 }' "/sys/block/$dev/stat" 2>/dev/null || echo 0 0 0; } | tr '\n' ' '
    awk '/^cpu / { printf "%s ", $9 }' /proc/stat
    cat "$reported" 2>/dev/null || echo 0
}
# How many MiB of a file are in the page cache.
cached_mib() { fincore -b -n -o RES "$1" | awk '{ printf "%.0f", $1 / 1048576 }'; }
# Writes the processor seconds, user and system, that this shell's finished
# children used so far to a file ("times" must run in this shell itself, not
# in a subshell, which has no children yet).
save_children_cpu() {
    times >"$1.times"
    awk 'NR == 2 { split($1, u, /[ms]/); split($2, k, /[ms]/); print u[1] * 60 + u[2], k[1] * 60 + k[2] }' \
        "$1.times" >"$1"
}
# One line per timed run, for QORFTP_BENCH_TRACE: what ran, its seconds, the
# client's user and system seconds, how much of the served file was in the page
# cache before it, and what the machine did while it ran (machine_counters), so
# that a slow run can be explained.
trace_run() {
    local what=$1 start=$2 end=$3 cpu_before=$4 cached=$5 before=$6
    save_children_cpu "$work/cpu-after"
    awk -v w="$what" -v s="$start" -v e="$end" -v cb="$cpu_before" -v ca="$(cat "$work/cpu-after")" -v c="$cached" \
        -v b="$before" -v a="$(machine_counters)" 'BEGIN {
        split(cb, p, " "); split(ca, q, " "); split(b, x, " "); split(a, y, " ")
        printf "%-24s %6.3f s  user %5.2f  system %5.2f  cached %4d MiB  disk read %4.0f  written %4.0f  discarded %4.0f MiB  steal %3d ticks  handed back %5.0f MiB\n",
            w, e - s, q[1] - p[1], q[2] - p[2], c, (y[1] - x[1]) / 2048, (y[2] - x[2]) / 2048, (y[3] - x[3]) / 2048,
            y[4] - x[4], (y[5] - x[5]) / 1024 }'
}
