# Sourced by the FTP benchmark scripts: checks the tools, makes a work directory
# that is removed at the end, starts pyftpdlib on loopback and stops it again.
#
#   bench_work_dir NAME      sets $work to a fresh directory (removed on exit)
#   bench_start_server ROOT [SERVER OPTION...]
#                            serves ROOT (more servers may run side by side; the
#                            options go to tests/fixtures/ftp_server.py, e.g. --tls);
#                            sets $user, $host and $netrc and exports the password
#                            for our drivers (never on a command line)
#   bench_start_vsftpd ROOT  serves ROOT with vsftpd (bench/vsftpd.conf) as a
#                            plain user (nobody when the script runs as root,
#                            which then hands ROOT to that user); sets
#                            $vsftpd_host and $vsftpd_user (anonymous), after
#                            bench_start_server, whose netrc it extends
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
    local root=$1 port run_as=()
    [ -x /usr/sbin/vsftpd ] || { echo "vsftpd is missing (apt-get install vsftpd)" >&2; exit 1; }
    port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    sed -e "s|@ROOT@|$root|" -e "s|@PORT@|$port|" "$bench_here/vsftpd.conf" >"$work/vsftpd.conf"
    if [ "$(id -u)" -eq 0 ]; then
        # vsftpd reads a configuration only from the user it runs as.
        chmod o+x "$work"
        chown nobody "$root" "$work/vsftpd.conf"
        run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    "${run_as[@]}" /usr/sbin/vsftpd "$work/vsftpd.conf" </dev/null >/dev/null 2>&1 &
    server_pids+=($!)
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.05
    done
    ((tries < 100)) || { echo "vsftpd did not start" >&2; exit 1; }
    vsftpd_host="127.0.0.1:$port"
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
