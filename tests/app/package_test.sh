#!/usr/bin/env bash
# Builds the Debian package from the build, unpacks it into a scratch root (never
# into the system: other builds share this machine) and checks what a Debian 12
# user gets: the files in their places, the run-time dependencies of every library
# the program links, an AppStream metainfo file and a man page that their tools
# accept, and a program that answers --version without a display and starts from
# the unpacked root offscreen, finding its resource module there.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=${1:?usage: package_test.sh BUILD_DIR VERSION}
version=${2:?usage: package_test.sh BUILD_DIR VERSION}
here="$(cd "$(dirname "$0")" && pwd)"
# The tools this test reads the package with (dpkg-shlibdeps, appstreamcli, man)
# come from the packages every build installs.
source "$here/../../scripts/common.sh"
install_missing_packages
source "$here/installed_program.sh"

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$work/out/qorftp_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no package named $(basename "$deb")"; }

[ "$(dpkg-deb --field "$deb" Package)" = qorftp ] || fail "wrong package name"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "wrong version"
depends=$(dpkg-deb --field "$deb" Depends)
# The package names alone, one a line: "libssl3 (>= 3.0.0), a | b" gives libssl3, a, b.
declared=$(sed 's/([^)]*)//g; s/|/,/g' <<<"$depends" | tr ',' '\n' | tr -d ' ')
# Every shared library the program links itself comes from a package the package
# depends on (the libraries those pull in are their packages' dependencies).
program="$build/app/qorftp"
package_of() { # dpkg knows a file under /lib or /usr/lib, whichever its package put it in
    local real
    real=$(readlink -f "$1")
    for path in "$1" "$real" "${real#/usr}"; do
        dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1 && return
    done
}
while read -r needed; do
    [[ "$needed" != ld-linux* ]] || continue # the loader: libc6, declared with the C library
    library=$(ldd "$program" | awk -v name="$needed" '$1 == name { print $3 }')
    [ -n "$library" ] || fail "ldd does not find $needed"
    owner=$(package_of "$library")
    [ -n "$owner" ] || fail "no package holds $library"
    grep -qxF "$owner" <<<"$declared" || fail "Depends lacks $owner (for $needed): $depends"
done < <(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
grep -qxF libqt6svg6 <<<"$declared" || fail "Depends lacks the SVG icon plugins: $depends"
# And those packages are there to install on this system (a simulation: nothing is installed).
apt-get -s -qq install "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the package"; }

dpkg-deb -x "$deb" "$work/root"
root="$work/root/usr"
for installed in bin/qorftp share/qorftp/QORFtp.rcc share/applications/qorftp.desktop \
    share/icons/hicolor/scalable/apps/qorftp.svg share/metainfo/org.qorftp.qorftp.metainfo.xml \
    share/man/man1/qorftp.1.gz; do
    [ -e "$root/$installed" ] || fail "not in the package: /usr/$installed"
done

appstreamcli validate --no-net "$root/share/metainfo/org.qorftp.qorftp.metainfo.xml" >"$work/appstream.log" 2>&1 ||
    { cat "$work/appstream.log"; fail "appstreamcli refuses the metainfo file"; }
grep -q "<release version=\"$version\"" "$root/share/metainfo/org.qorftp.qorftp.metainfo.xml" ||
    fail "the metainfo names another release than $version"

page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/qorftp.1.gz" 2>"$work/man.log")
[ ! -s "$work/man.log" ] || { cat "$work/man.log"; fail "the man page has faults"; }
for named in "/Ipath" "/Rmount-point" "/N" "/T" "--help" "--version" QORFTPP.ASC QORFtp.ini sitemanager.xml; do
    grep -qF -- "$named" <<<"$page" || fail "the man page does not name $named"
done

# Without a display: the application object is never made.
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/qorftp" --version)
[ "$answer" = "qorftp $version" ] || fail "--version printed: $answer"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/bin/qorftp" --help | grep -q '^Usage: qorftp' ||
    fail "--help printed no usage"

starts_and_ends_cleanly "$root/bin/qorftp"
echo "the package holds what it should and its program starts"
