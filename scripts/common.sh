# Shared by scripts/run and scripts/test: installs what is missing and builds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Debian packages the build, the tests and the demo need.
PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libqt6svg6
    libgtest-dev libgmock-dev googletest
    libsodium-dev
    python3 python3-pyftpdlib curl
    libssl-dev openssl python3-openssl
    libssh-dev openssh-server openssh-client python3-paramiko
    lftp vsftpd
    libmemcached11 libmemcachedutil2 libpcre2-posix3 libsodium23
    dpkg-dev file appstream man-db groff-base
    clang libclang-rt-14-dev clang-format clang-tidy git
)

install_missing_packages() {
    local missing=()
    for package in "${PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        unpack_test_ftp_servers
        return
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    # Another build on this machine may be installing at the same moment: wait for its lock.
    local wait_for_lock=(-o DPkg::Lock::Timeout=600)
    $sudo apt-get "${wait_for_lock[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait_for_lock[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    unpack_test_ftp_servers
}

# ProFTPD and Pure-FTPd for the tests, beside pyftpdlib and vsftpd. Debian lets
# one FTP server package be installed at a time, and installing one starts a
# system daemon on port 21: their programs are unpacked instead (no package
# scripts run, so nothing starts) into a folder of their own, where the test
# fixtures find them and start them on loopback. The libraries they need are
# in PACKAGES.
TEST_FTP_SERVERS_DIR=/opt/qorftp-test-servers
unpack_test_ftp_servers() {
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    local package
    for package in proftpd-core pure-ftpd; do
        if [ -e "$TEST_FTP_SERVERS_DIR/$package/unpacked" ]; then
            continue
        fi
        echo "Unpacking $package into $TEST_FTP_SERVERS_DIR"
        local download
        download="$(mktemp -d)"
        # apt fetches as its own user, and checks the file against the signed index.
        chmod 0777 "$download"
        if ! (cd "$download" && apt-get download -qq "$package" 2>/dev/null); then
            $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
            (cd "$download" && apt-get download -qq "$package")
        fi
        $sudo rm -rf "$TEST_FTP_SERVERS_DIR/$package"
        $sudo mkdir -p "$TEST_FTP_SERVERS_DIR/$package"
        $sudo dpkg-deb -x "$download"/"$package"_*.deb "$TEST_FTP_SERVERS_DIR/$package"
        $sudo touch "$TEST_FTP_SERVERS_DIR/$package/unpacked"
        rm -rf "$download"
    done
}

# build DIR [extra cmake arguments...]
build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}
