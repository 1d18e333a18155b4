#include "ftp/local_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace ftp::detail {
namespace {

std::string directoryOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

std::string randomSuffix() {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    std::string suffix(12, 'x');
    for (char& c : suffix) {
        c = letters[pick(generator)];
    }
    return suffix;
}

} // namespace

TempFileBeside::~TempFileBeside() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (!m_committed && !m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
    }
}

bool TempFileBeside::create(std::string_view target) {
    m_target = std::string(target);
    if (m_target.empty() || m_target.back() == '/' || m_target.find('\0') != std::string::npos) {
        return false;
    }
    // A directory cannot be replaced: say so before anything is transferred.
    struct stat existing {};
    if (::stat(m_target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        return false;
    }
    const std::string directory = directoryOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = directory + "/.qorftp-" + randomSuffix();
        // open() with O_EXCL instead of mkstemp: same atomic creation, but the
        // umask applies, as for a file the program would simply create.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool TempFileBeside::commit() {
    if (m_fd < 0) {
        return false;
    }
    struct stat existing {};
    if (::stat(m_target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(m_fd, existing.st_mode & 07777);
    }
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed || ::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        return false;
    }
    m_committed = true;
    return true;
}

bool writeAll(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        const ssize_t count = ::write(fd, data, length);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += count;
        length -= static_cast<std::size_t>(count);
    }
    return true;
}

} // namespace ftp::detail
