# Sourced by the FTP benchmark scripts: checks the tools, makes a work directory
# that is removed at the end, starts pyftpdlib on loopback and stops it again.
#
#   bench_work_dir NAME      sets $work to a fresh directory (removed on exit)
#   bench_start_server ROOT  serves ROOT; sets $user, $host and $netrc and exports
#                            the password for our drivers (never on a command line)

bench_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server_script="$bench_here/../tests/fixtures/ftp_server.py"
command -v curl >/dev/null || { echo "curl is missing (apt-get install curl)" >&2; exit 1; }
/usr/bin/python3 -c 'import pyftpdlib' 2>/dev/null ||
    { echo "python3-pyftpdlib is missing (apt-get install python3-pyftpdlib)" >&2; exit 1; }

work=
server_pid=
bench_cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    [ -z "$work" ] || rm -rf "$work"
}
trap bench_cleanup EXIT

bench_work_dir() { work=$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX"); }

bench_start_server() {
    user=bench
    local password
    password=$(head -c 16 /dev/urandom | od -An -tx1 | tr -d ' \n')
    export QORFTP_TEST_FTP_PASSWORD="$password"
    export QORFTP_FTP_PASSWORD="$password"
    # The server prints its port once it listens.
    coproc SERVER { exec /usr/bin/python3 "$server_script" --root "$1" --user "$user"; }
    server_pid=$SERVER_PID
    read -r -t 20 port <&"${SERVER[0]}"
    host="127.0.0.1:$port"
    netrc="$work/netrc"
    (umask 077 && printf 'machine 127.0.0.1 login %s password %s\n' "$user" "$password" >"$netrc")
}

now() { date +%s.%N; }
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
