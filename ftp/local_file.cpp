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
#include <cstdlib>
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
// The partial file's own name, and the alternatives taken when something
// that is not ours sits at a name: "-1" to "-7".
constexpr int partialNames = 8;
// A record is a few lines; anything longer is not ours.
constexpr std::size_t maxRecordSize = 64 * 1024;
// What a process gets when the kernel does not say its umask.
constexpr mode_t usualUmask = 022;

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

// A new file under a free temporary name in directory, created exclusively
// and readable by the user alone; -1 when none can be made.
int createPrivateTemp(const std::string& directory, std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = directory + "/" + std::string(tempPrefix) + randomSuffix();
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

// The partial file's names follow from the target's name alone (FNV-1a), so
// that the next download into the same place finds it.
std::string partialPathOf(const std::string& target, int alternative) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : nameOf(target)) {
        hash = (hash ^ c) * 0x100000001b3ull;
    }
    char hex[partialHashLength + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    const std::string directory = directoryOf(target);
    std::string path = (directory == "/" ? "" : directory) + "/" + std::string(partialPrefix) + hex;
    return alternative == 0 ? path : path + "-" + std::to_string(alternative);
}

// The only files the library writes into and renames over a target: plain
// files of the user's own that no other name reaches. Anything else at a
// partial file's name was put there by someone else (a link to one of the
// user's files, a file that would make the finished download theirs).
bool isOwnPlainFile(const struct stat& info) {
    return S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
}

enum class Claim { Taken, Busy, Unfit };

// Opens the partial file at path, or makes it there, and takes its lock:
// Busy when another download holds it, Unfit when what is there is not ours.
Claim claimPartial(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (fd < 0) {
        return Claim::Unfit;
    }
    struct stat info {};
    const Claim claim = ::fstat(fd, &info) != 0 || !isOwnPlainFile(info) ? Claim::Unfit
                        : ::flock(fd, LOCK_EX | LOCK_NB) != 0            ? Claim::Busy
                                                                         : Claim::Taken;
    if (claim != Claim::Taken) {
        ::close(fd);
        fd = -1;
    }
    return claim;
}

// Opens an existing partial file of ours without taking it; -1 otherwise.
int openOwnPartial(const std::string& path) {
    // O_NONBLOCK: a pipe planted there must not hold the call.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !isOwnPlainFile(info))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The record beside a partial file; empty when there is none of ours.
std::string readRecord(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return {};
    }
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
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
    }
    ::close(fd);
    return text;
}

// The mode a new file of this process gets: 0666 less the umask, which the
// kernel tells in /proc without changing it (umask() would, for a moment,
// under every other thread).
mode_t newFileMode() {
    mode_t mask = usualUmask;
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::string_view(line).starts_with("Umask:")) {
                mask = static_cast<mode_t>(std::strtoul(line + 6, nullptr, 8));
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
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
    const std::size_t plain = partialPrefix.size() + partialHashLength;
    if (name.size() < plain || !name.starts_with(partialPrefix) ||
        !isHex(name.substr(partialPrefix.size(), partialHashLength))) {
        return false;
    }
    const std::string_view alternative = name.substr(plain);
    return alternative.empty() || (alternative.size() == 2 && alternative[0] == '-' &&
                                   alternative[1] >= '1' && alternative[1] < '0' + partialNames);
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
    m_fd = createPrivateTemp(directoryOf(m_target), m_tempPath);
    return m_fd >= 0;
}

bool LocalDownload::openPartial(std::string_view target, std::string_view record,
                                std::uint64_t remoteSize) {
    if (!validTarget(target)) {
        return false;
    }
    for (int alternative = 0; alternative < partialNames; ++alternative) {
        const std::string path = partialPathOf(m_target, alternative);
        int fd = -1;
        const Claim claim = claimPartial(path, fd);
        if (claim == Claim::Unfit) {
            continue; // left as it is
        }
        if (claim == Claim::Busy) {
            break; // another download of this target: this one keeps nothing
        }
        m_fd = fd;
        m_tempPath = path;
        m_recordPath = path + std::string(recordSuffix);
        struct stat info {};
        const auto kept = ::fstat(fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
        if (kept > 0 && kept < remoteSize && readRecord(m_recordPath) == record) {
            m_offset = kept;
        } else if (!restartEmpty() || !writeRecord(record)) {
            // A partial file without its record is of no use to a later download.
            m_recordPath.clear();
        }
        return ::lseek(fd, static_cast<off_t>(m_offset), SEEK_SET) >= 0;
    }
    return create(target);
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

// The record goes into a file of its own first and is renamed into place:
// whatever sits at the record's name is replaced, never written through (a
// link there would have the record written into someone's file).
bool LocalDownload::writeRecord(std::string_view record) const {
    std::string path;
    const int fd = createPrivateTemp(directoryOf(m_recordPath), path);
    if (fd < 0) {
        return false;
    }
    const bool written = writeAll(fd, record.data(), record.size());
    if (::close(fd) != 0 || !written || ::rename(path.c_str(), m_recordPath.c_str()) != 0) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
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
    // The file was private while it grew; now it takes the mode of the file
    // it replaces, or the one any new file of the user gets.
    struct stat existing {};
    const bool replaces = ::stat(m_target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    ::fchmod(m_fd, replaces ? existing.st_mode & 07777 : newFileMode());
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
    for (int alternative = 0; alternative < partialNames; ++alternative) {
        const std::string path = partialPathOf(std::string(target), alternative);
        const int fd = openOwnPartial(path);
        if (fd < 0) {
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlink(path.c_str());
            ::unlink((path + std::string(recordSuffix)).c_str());
        }
        ::close(fd);
    }
}

std::uint64_t partialFileBytes(std::string_view target) {
    // The one the next download would take: the first of ours.
    for (int alternative = 0; alternative < partialNames; ++alternative) {
        const std::string path = partialPathOf(std::string(target), alternative);
        const int fd = openOwnPartial(path);
        if (fd < 0) {
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0) {
                return 0; // a free name: a download would start a new file there
            }
            continue;
        }
        struct stat info {};
        const bool known =
            ::fstat(fd, &info) == 0 && !readRecord(path + std::string(recordSuffix)).empty();
        ::close(fd);
        return known ? static_cast<std::uint64_t>(info.st_size) : 0;
    }
    return 0;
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
        // Only files of ours go; a download that holds one is still writing it.
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_mtime >= limit) {
            continue;
        }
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
            ::fstatat(dirFd, record.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            info.st_uid == ::geteuid() && ::unlinkat(dirFd, record.c_str(), 0) == 0) {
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

std::uint64_t ftpPartialFileBytes(std::string_view localPath) {
    return ftp::detail::partialFileBytes(localPath);
}
