#!/bin/bash
# What following a transfer costs: a 1 GiB binary download from pyftpdlib on
# loopback, run as the program runs it, with the transfer bar and the message
# log (pane hidden, then shown) against the same download with neither.
# Prints the best and the median time of each, wall clock and the program's
# processor time, and their ratios to the bare download (goal: no measurable
# difference). The processor time stays readable on a busy machine.
#
#   bench/ftp/run_followed_bench.sh PATH/TO/qorftp_followed_bench [REPEATS] [MIB]
#
# The three kinds take turns, REPEATS times each (default 5).
set -euo pipefail

driver=${1:?usage: run_followed_bench.sh PATH/TO/qorftp_followed_bench [REPEATS] [MIB]}
repeats=${2:-5}
mib=${3:-1024}
source "$(cd "$(dirname "$0")" && pwd)/../bench_ftp_server.sh"
bench_work_dir qorftp-followed

root="$work/root"
mkdir -p "$root" "$work/local"
echo "preparing a $mib MiB file in $work" >&2
head -c $((mib * 1024 * 1024)) /dev/urandom >"$root/big.bin"
bench_start_server "$root"

run() {
    rm -f "$work/local/dl.bin"
    # The offscreen platform's notes about what it cannot do are no news here.
    QT_LOGGING_RULES="qt.qpa.*=false" "$driver" "ftp://$host" "$user" - big.bin "$work/local/dl.bin" "$1"
}
run hidden >/dev/null && cmp -s "$root/big.bin" "$work/local/dl.bin" ||
    { echo "the followed download differs" >&2; exit 1; }

declare -A times cpus
for ((i = 0; i < repeats; i++)); do
    for kind in bare hidden shown; do
        line=$(run "$kind")
        times[$kind]+="$(awk '{ print $4 }' <<<"$line") "
        cpus[$kind]+="$(awk '{ print $10 }' <<<"$line") "
        [ "$i" -gt 0 ] || echo "$kind: $line" >&2
    done
done

# best and median of a list of seconds
stats() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ a[NR] = $1 } END { printf "%.3f %.3f", a[1], a[int((NR + 1) / 2)] }'; }
report() {
    local what=$1 kind best median base_best base_median
    local -n values=$2
    read -r base_best base_median <<<"$(stats "${values[bare]}")"
    for kind in bare hidden shown; do
        read -r best median <<<"$(stats "${values[$kind]}")"
        printf '%-4s %-7s best %7.3f s  median %7.3f s  ratio to bare: best %.2f  median %.2f\n' \
            "$what" "$kind" "$best" "$median" \
            "$(awk -v a="$best" -v b="$base_best" 'BEGIN { print a / b }')" \
            "$(awk -v a="$median" -v b="$base_median" 'BEGIN { print a / b }')"
    done
}
report wall times
report cpu cpus
