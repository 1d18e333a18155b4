#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed program there,
# offscreen: it must find its resource module in the prefix (without it the
# program ends at once and writes nothing), run until asked to end, and end
# cleanly, writing its profile.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
work=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill -KILL "$program_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for installed in bin/qorftp share/qorftp/QORFtp.rcc share/applications/qorftp.desktop \
    share/icons/hicolor/scalable/apps/qorftp.svg; do
    [ -e "$work/prefix/$installed" ] || { echo "not installed: $installed"; exit 1; }
done
grep -q '^Exec=qorftp' "$work/prefix/share/applications/qorftp.desktop"
grep -q '^Icon=qorftp' "$work/prefix/share/applications/qorftp.desktop"

mkdir -p "$work/run/local"
cd "$work/run"
env -u QORFTP_RESOURCES QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" \
    "$work/prefix/bin/qorftp" "/I$work/run/local" &
program_pid=$!
# Still running after five seconds: it found its resource module.
for _ in $(seq 1 50); do
    kill -0 "$program_pid" 2>/dev/null || { echo "the installed program ended at once"; exit 1; }
    sleep 0.1
done
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || { echo "exit status $status"; exit 1; }
[ -s "$work/config/QORFtp/QORFtp.ini" ] || { echo "no profile written"; exit 1; }
echo "installed program started and ended cleanly"
