#!/usr/bin/env bash
# Installs the build into a fresh prefix and starts the installed program there,
# offscreen: it must find its resource module in the prefix (without it the
# program ends at once and writes nothing), run until asked to end, and end
# cleanly, writing its profile.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
source "$(dirname "$0")/installed_program.sh"

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for installed in bin/qorftp share/qorftp/QORFtp.rcc share/applications/qorftp.desktop \
    share/icons/hicolor/scalable/apps/qorftp.svg; do
    [ -e "$work/prefix/$installed" ] || fail "not installed: $installed"
done
grep -q '^Exec=qorftp' "$work/prefix/share/applications/qorftp.desktop"
grep -q '^Icon=qorftp' "$work/prefix/share/applications/qorftp.desktop"

starts_and_ends_cleanly "$work/prefix/bin/qorftp"
echo "installed program started and ended cleanly"
