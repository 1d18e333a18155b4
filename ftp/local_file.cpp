#include "ftp/local_file.h"

#include "ftp/ftp_library.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>
#include <vector>

namespace ftp::detail {
namespace {

constexpr std::string_view tempPrefix = ".qorftp-";
constexpr std::size_t tempSuffixLength = 12;
constexpr std::string_view partialPrefix = ".qorftp-partial-";
constexpr std::size_t partialHashLength = 16;
constexpr std::string_view recordSuffix = ".info";
// A record is a few lines; anything longer is not ours.
constexpr std::size_t maxRecordSize = 64 * 1024;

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

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string randomSuffix() {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    std::string suffix(tempSuffixLength, 'x');
    for (char& c : suffix) {
        c = letters[pick(generator)];
    }
    return suffix;
}

// The partial file's name follows from the target's name alone (FNV-1a), so
// that the next download into the same place finds it.
std::string partialPathOf(const std::string& target) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : nameOf(target)) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    char hex[partialHashLength + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    const std::string directory = directoryOf(target);
    return (directory == "/" ? "" : directory) + "/" + std::string(partialPrefix) + hex;
}

// Opens an existing or new partial file and takes its lock; -1 when it
// cannot be opened as a plain file of ours or another download holds it.
int openAndLock(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readRecord(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return {};
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0 || text.size() > maxRecordSize) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

bool isHex(std::string_view text) {
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool isTempName(std::string_view name) {
    if (name.size() != tempPrefix.size() + tempSuffixLength || !name.starts_with(tempPrefix)) {
        return false;
    }
    for (const char c : name.substr(tempPrefix.size())) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

bool isPartialName(std::string_view name) {
    return name.size() == partialPrefix.size() + partialHashLength &&
           name.starts_with(partialPrefix) && isHex(name.substr(partialPrefix.size()));
}

bool isRecordName(std::string_view name) {
    return name.ends_with(recordSuffix) &&
           isPartialName(name.substr(0, name.size() - recordSuffix.size()));
}

} // namespace

LocalDownload::~LocalDownload() {
    if (m_appending && m_fd >= 0) {
        ::close(m_fd);
        return;
    }
    if (m_committed || m_tempPath.empty()) {
        return;
    }
    struct stat info {};
    const bool keep =
        !m_recordPath.empty() && m_fd >= 0 && ::fstat(m_fd, &info) == 0 && info.st_size > 0;
    if (!keep) {
        ::unlink(m_tempPath.c_str());
        if (!m_recordPath.empty()) {
            ::unlink(m_recordPath.c_str());
        }
    }
    if (m_fd >= 0) {
        ::close(m_fd); // lets go of the partial file's lock
    }
}

bool LocalDownload::validTarget(std::string_view target) {
    m_target = std::string(target);
    if (m_target.empty() || m_target.back() == '/' || m_target.find('\0') != std::string::npos) {
        return false;
    }
    // A directory cannot be replaced: say so before anything is transferred.
    struct stat existing {};
    return !(::stat(m_target.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode));
}

bool LocalDownload::create(std::string_view target) {
    if (!validTarget(target)) {
        return false;
    }
    const std::string directory = directoryOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = directory + "/" + std::string(tempPrefix) + randomSuffix();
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

bool LocalDownload::openPartial(std::string_view target, std::string_view record,
                                std::uint64_t remoteSize) {
    if (!validTarget(target)) {
        return false;
    }
    const std::string path = partialPathOf(m_target);
    const int fd = openAndLock(path, O_RDWR | O_CREAT);
    if (fd < 0) {
        return create(target);
    }
    m_fd = fd;
    m_tempPath = path;
    m_recordPath = path + std::string(recordSuffix);
    struct stat info {};
    const auto kept = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    if (kept > 0 && kept < remoteSize && readRecord(m_recordPath) == record) {
        m_offset = kept;
    } else if (!restartEmpty() || !writeRecord(record)) {
        // A record that cannot be written makes a partial file nobody can resume.
        ::unlink(m_recordPath.c_str());
        m_recordPath.clear();
    }
    return ::lseek(fd, static_cast<off_t>(m_offset), SEEK_SET) >= 0;
}

bool LocalDownload::openForAppend(std::string_view target) {
    if (!validTarget(target)) {
        errno = EINVAL;
        return false;
    }
    const int fd = ::open(m_target.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return false;
    }
    m_fd = fd;
    m_appending = true;
    m_offset = static_cast<std::uint64_t>(info.st_size);
    return true;
}

std::uint64_t LocalDownload::size() const {
    struct stat info {};
    return m_fd >= 0 && ::fstat(m_fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

bool LocalDownload::restartEmpty() {
    if (m_appending) {
        return false;
    }
    m_offset = 0;
    // A truncation, even of an empty file, makes ext4 write the whole file out
    // when it is closed (its guard for files rewritten in place): a large
    // download would wait for that flush before it is done. An empty file is
    // left as it is.
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || (info.st_size > 0 && ::ftruncate(m_fd, 0) != 0)) {
        return false;
    }
    return ::lseek(m_fd, 0, SEEK_SET) == 0;
}

bool LocalDownload::writeRecord(std::string_view record) const {
    const int fd =
        ::open(m_recordPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, record.data(), record.size());
    return ::close(fd) == 0 && written;
}

bool LocalDownload::commit() {
    if (m_fd < 0) {
        return false;
    }
    if (m_appending) {
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        return closed;
    }
    struct stat existing {};
    if (::stat(m_target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        ::fchmod(m_fd, existing.st_mode & 07777);
    }
    // The lock goes with the close; a partial file is renamed away right after.
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!closed || ::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        return false;
    }
    m_committed = true;
    if (!m_recordPath.empty()) {
        ::unlink(m_recordPath.c_str());
    } else {
        // The target is complete: a partial file of an earlier try is of no use now.
        discardPartialFile(m_target);
    }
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

void discardPartialFile(std::string_view target) {
    const std::string path = partialPathOf(std::string(target));
    const int fd = openAndLock(path, O_RDONLY);
    if (fd < 0) {
        return;
    }
    ::unlink(path.c_str());
    ::unlink((path + std::string(recordSuffix)).c_str());
    ::close(fd);
}

int removeStalePartialFiles(std::string_view directory, std::int64_t olderThanSeconds) {
    const std::string path(directory.empty() ? "." : directory);
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return 0;
    }
    const int dirFd = ::dirfd(dir);
    const std::time_t limit = std::time(nullptr) - olderThanSeconds;
    std::vector<std::string> records;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (isRecordName(name)) {
            records.emplace_back(name);
            continue;
        }
        if (!isPartialName(name) && !isTempName(name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_mtime >= limit) {
            continue;
        }
        // A download that holds the file is still writing it.
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlinkat(dirFd, entry->d_name, 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    // A record is of use only beside its partial file.
    for (const std::string& record : records) {
        const std::string partial = record.substr(0, record.size() - recordSuffix.size());
        struct stat info {};
        if (::fstatat(dirFd, partial.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT &&
            ::unlinkat(dirFd, record.c_str(), 0) == 0) {
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

} // namespace ftp::detail

int ftpRemoveStalePartialFiles(std::string_view directory, std::int64_t olderThanSeconds) {
    return ftp::detail::removeStalePartialFiles(directory, olderThanSeconds);
}

int ftpDiscardPartialFile(std::string_view localPath) {
    ftp::detail::discardPartialFile(localPath);
    return 0;
}
