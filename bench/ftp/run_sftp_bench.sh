#!/bin/bash
# Measures the FTP library's SFTP sessions against OpenSSH's sftp command on
# one OpenSSH server on loopback: download and upload of a 1 GiB file, both
# clients logging in with the same key and trusting the same host key.
#
#   bench/ftp/run_sftp_bench.sh PATH/TO/qorftp_ftp_bench [REPEATS] [MIB]
#
# Each client runs REPEATS times (default 5) per measurement, in turns. Each
# line gives, per client, the best, the median and the worst time in seconds,
# then the ratio of our best to sftp's best and of our median to sftp's median
# (goal: <= 1.0). Before every timed run the page cache's dirty pages are
# written out (sync, not timed). The server (sshd with a configuration of the
# bench's own, as the user who runs it) is stopped and every file removed at
# the end.
set -euo pipefail

driver=${1:?usage: run_sftp_bench.sh PATH/TO/qorftp_ftp_bench [REPEATS] [MIB]}
repeats=${2:-5}
mib=${3:-1024}
command -v sftp >/dev/null || { echo "sftp is missing (apt-get install openssh-client)" >&2; exit 1; }
[ -x /usr/sbin/sshd ] || { echo "sshd is missing (apt-get install openssh-server)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/qorftp-sftp-bench-XXXXXX")
sshd_pid=
cleanup() {
    if [ -n "$sshd_pid" ]; then
        kill "$sshd_pid" 2>/dev/null || true
        wait "$sshd_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
stats() { sort -n | awk '{ v[NR] = $1 } END { printf "%.3f %.3f %.3f\n", v[1], (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[NR] }'; }

root="$work/root"
home="$work/home"
mkdir -p "$root" "$home/.ssh" "$work/local"
chmod 700 "$home/.ssh"
echo "preparing a $mib MiB file in $work" >&2
head -c $((mib * 1024 * 1024)) /dev/urandom >"$root/big.bin"
cp "$root/big.bin" "$work/local/upload.bin"

ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$home/.ssh/id_ed25519"
user=$(id -un)
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/sshd_config" <<EOF
HostKey $work/host_key
ListenAddress 127.0.0.1
AuthorizedKeysFile $home/.ssh/id_ed25519.pub
AllowUsers $user
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PidFile none
Subsystem sftp internal-sftp
ForceCommand internal-sftp -d $root
EOF
[ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
/usr/sbin/sshd -D -e -f "$work/sshd_config" -p "$port" 2>"$work/sshd.log" &
sshd_pid=$!
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$work/host_key.pub")" >"$home/.ssh/known_hosts"
for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
    sleep 0.1
done

sftp_command() {
    HOME=$home sftp -q -b - -P "$port" -i "$home/.ssh/id_ed25519" \
        -o UserKnownHostsFile="$home/.ssh/known_hosts" -o BatchMode=yes "$user@127.0.0.1" >/dev/null
}

run_ours() { # get|put FROM TO
    sync
    HOME=$home SSH_AUTH_SOCK= "$driver" "sftp://127.0.0.1:$port" "$user" - "$1" "$2" "$3" |
        awk '{ print $4 }'
}

run_sftp() { # get|put FROM TO
    sync
    local start end
    start=$(now)
    echo "$1 $2 $3" | sftp_command
    end=$(now)
    echo "$end - $start" | bc -l
}

measure() { # NAME get|put FROM TO CHECK
    local ours=() theirs=() i
    for i in $(seq "$repeats"); do
        ours+=("$(run_ours "$2" "$3" "$4")")
        cmp -s "$root/big.bin" "$5" || { echo "$1: the copy differs" >&2; exit 1; }
        rm -f "$5"
        theirs+=("$(run_sftp "$2" "$3" "$4")")
        cmp -s "$root/big.bin" "$5" || { echo "$1: sftp's copy differs" >&2; exit 1; }
        rm -f "$5"
    done
    local our_stats their_stats
    our_stats=$(printf '%s\n' "${ours[@]}" | stats)
    their_stats=$(printf '%s\n' "${theirs[@]}" | stats)
    read -r ob om _ <<<"$our_stats"
    read -r tb tm _ <<<"$their_stats"
    printf '%-14s qorftp %s  sftp %s  best %.2f  median %.2f\n' "$1" "$our_stats" "$their_stats" \
        "$(echo "$ob / $tb" | bc -l)" "$(echo "$om / $tm" | bc -l)"
}

echo "SFTP, $mib MiB, $repeats runs each; seconds best median worst; ratios ours/sftp"
measure "download" get big.bin "$work/local/copy.bin" "$work/local/copy.bin"
measure "upload" put "$work/local/upload.bin" up.bin "$root/up.bin"
