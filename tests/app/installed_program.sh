# Sourced by the install and the package tests: a scratch directory that goes
# when the test ends (with the program, should it still run), and the check that
# an installed program starts and ends as it should.

work=$(mktemp -d)
program_pid=
cleanup() {
    if [ -n "$program_pid" ] && kill -0 "$program_pid" 2>/dev/null; then
        kill -KILL "$program_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "$*"
    exit 1
}

# starts_and_ends_cleanly PROGRAM: runs it offscreen in a directory of its own,
# without QORFTP_RESOURCES, so that it must find its resource module where it was
# installed (without it the program ends at once and writes nothing). It must run
# until asked to end, end cleanly and write its profile.
starts_and_ends_cleanly() {
    local program=$1
    mkdir -p "$work/run/local"
    (cd "$work/run" && exec env -u QORFTP_RESOURCES QT_QPA_PLATFORM=offscreen \
        XDG_CONFIG_HOME="$work/config" "$program" "/I$work/run/local") &
    program_pid=$!
    # Still running after five seconds: it found its resource module.
    for _ in $(seq 1 50); do
        kill -0 "$program_pid" 2>/dev/null || fail "the installed program ended at once"
        sleep 0.1
    done
    kill -TERM "$program_pid"
    local status=0
    wait "$program_pid" || status=$?
    program_pid=
    [ "$status" -eq 0 ] || fail "exit status $status"
    [ -s "$work/config/QORFtp/QORFtp.ini" ] || fail "no profile written"
}
