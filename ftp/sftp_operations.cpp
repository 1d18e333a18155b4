#include "ftp/sftp_operations.h"

#include "ftp/cancel.h"
#include "ftp/error_state.h"
#include "ftp/local_file.h"
#include "ftp/progress.h"
#include "ftp/resume_checks.h"
#include "ftp/sftp_long_name.h"
#include "ftp/sftp_pipelined_write.h"
#include "ftp/sftp_session.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <deque>
#include <vector>

using ftp::detail::SftpContext;

namespace {

// Each read request asks for this much; this many reads are on their way at
// once, so that the round trips overlap.
constexpr std::uint32_t chunkSize = 32 * 1024;
constexpr std::size_t readsInFlight = 64;
// Listing text goes to the file and its reader in pieces of about this size.
constexpr std::size_t listingPiece = 16 * 1024;

int run(const ftp::detail::SftpLogin& login,
        const std::function<std::uint32_t(SftpContext&)>& step) {
    return ftp::detail::runSftpOperation(login.host, login.userId, login.password, login.account,
                                         step);
}

// Bad arguments are refused before any connection is made.
int refuse(std::uint32_t error, std::string_view why = {}) {
    ftp::detail::forgetRefusal();
    ftp::detail::startCall();
    if (!why.empty()) {
        ftp::detail::noteRefusal(why);
    }
    ftp::detail::setErrorCode(error);
    return 1;
}

bool hasNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

struct Attributes {
    sftp_attributes value = nullptr;
    ~Attributes() { sftp_attributes_free(value); }
};

struct RemoteFile {
    sftp_file value = nullptr;
    ~RemoteFile() {
        if (value != nullptr) {
            sftp_close(value);
        }
    }
    // Closes now: a write that failed to land shows in the close's answer.
    bool close() {
        const int result = sftp_close(value);
        value = nullptr;
        return result == SSH_NO_ERROR;
    }
};

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string factsLine(std::string_view name, const sftp_attributes facts, std::time_t now) {
    ftp::detail::SftpEntryFacts line;
    line.name = name;
    line.permissions = facts->permissions;
    // Servers that send the kind apart from the permission bits still have it shown.
    if ((line.permissions & S_IFMT) == 0 && facts->type == SSH_FILEXFER_TYPE_DIRECTORY) {
        line.permissions |= S_IFDIR;
    }
    line.size = facts->size;
    line.uid = facts->uid;
    line.gid = facts->gid;
    line.modified = facts->mtime;
    return ftp::detail::sftpLongName(line, now);
}

bool isLink(const sftp_attributes entry) {
    return entry->type == SSH_FILEXFER_TYPE_SYMLINK || (entry->permissions & S_IFMT) == S_IFLNK;
}

std::string lineOf(SftpContext& context, const std::string& directory, const sftp_attributes entry,
                   std::time_t now) {
    if (isLink(entry)) {
        // A link's own line tells neither what it leads to nor where; the line of
        // what it leads to (under the link's name) lists a link to a directory as
        // a directory and one to a file as that file. A link that leads nowhere
        // keeps its own line.
        const std::string target = directory.empty() || directory.ends_with('/')
                                       ? directory + entry->name
                                       : directory + '/' + entry->name;
        if (Attributes facts{sftp_stat(context.sftp(), target.c_str())}; facts.value != nullptr) {
            return factsLine(entry->name, facts.value, now);
        }
    }
    if (entry->longname != nullptr && entry->longname[0] != '\0') {
        return entry->longname;
    }
    return factsLine(entry->name, entry, now);
}

std::uint32_t listDirectory(SftpContext& context, std::string_view localFile,
                            std::string_view pattern, const ListingTextSink& onText) {
    const std::string directory = context.directory();
    sftp_dir dir = sftp_opendir(context.sftp(), directory.c_str());
    if (dir == nullptr) {
        return context.connection().failure(directory);
    }
    struct DirCloser {
        sftp_dir dir;
        ~DirCloser() { sftp_closedir(dir); }
    } closer{dir};
    ftp::detail::LocalDownload file;
    if (!file.create(localFile)) {
        return FTP_ERR_LOCAL_FILE;
    }
    const std::string glob(pattern);
    const std::time_t now = std::time(nullptr);
    std::string piece;
    const auto flush = [&] {
        if (!writeAll(file.fd(), piece.data(), piece.size())) {
            return false;
        }
        if (onText && !piece.empty()) {
            onText(piece);
        }
        piece.clear();
        return true;
    };
    for (;;) {
        Attributes entry{sftp_readdir(context.sftp(), dir)};
        if (entry.value == nullptr) {
            break;
        }
        const std::string_view name = entry.value->name != nullptr ? entry.value->name : "";
        if (name.empty() || name == "." || name == ".." ||
            (!glob.empty() && ::fnmatch(glob.c_str(), entry.value->name, 0) != 0)) {
            continue;
        }
        piece += lineOf(context, directory, entry.value, now);
        piece += '\n';
        if (piece.size() >= listingPiece && !flush()) {
            return FTP_ERR_LOCAL_FILE;
        }
    }
    if (sftp_dir_eof(dir) == 0) {
        context.dropWhenDone();
        return FTP_ERR_ABORTED; // the listing broke off
    }
    if (!flush()) {
        return FTP_ERR_LOCAL_FILE;
    }
    return file.commit() ? 0 : FTP_ERR_LOCAL_FILE;
}

// Reads and drops the answers of the reads still on their way, so that the
// session stays in step.
bool drainReads(RemoteFile& remote, std::deque<std::uint32_t>& requests,
                std::vector<char>& buffer) {
    while (!requests.empty()) {
        if (sftp_async_read(remote.value, buffer.data(), chunkSize, requests.front()) < 0) {
            return false;
        }
        requests.pop_front();
    }
    return true;
}

// Reads the remote file from offset with many requests on their way at once.
// A server may answer a read with fewer bytes than asked before the end: the
// reads after it are dropped and asked again from where the short one ended.
std::uint32_t receive(SftpContext& context, RemoteFile& remote, int fd, std::uint64_t offset,
                      std::string_view remoteName, ftp::detail::ProgressTicker& ticker,
                      const ftp::detail::CancelToken& cancel) {
    std::vector<char> buffer(chunkSize);
    std::deque<std::uint32_t> requests;
    bool ended = false;
    std::uint64_t received = offset;
    if (sftp_seek64(remote.value, offset) < 0) {
        return FTP_ERR_ABORTED;
    }
    while (!ended || !requests.empty()) {
        if (cancel.cancelled()) {
            if (drainReads(remote, requests, buffer)) {
                context.keepAfterCancel();
            }
            return FTP_ERR_ABORTED;
        }
        while (!ended && requests.size() < readsInFlight) {
            const int id = sftp_async_read_begin(remote.value, chunkSize);
            if (id < 0) {
                return FTP_ERR_ABORTED;
            }
            requests.push_back(static_cast<std::uint32_t>(id));
        }
        const int got = sftp_async_read(remote.value, buffer.data(), chunkSize, requests.front());
        requests.pop_front();
        if (got < 0) {
            const std::uint32_t error = context.connection().failure(remoteName);
            return error == FTP_ERR_CLOSED ? FTP_ERR_ABORTED : error;
        }
        if (ended) {
            continue; // a read past the end or past a short read: dropped
        }
        if (got == 0) {
            ended = true;
            continue;
        }
        if (!writeAll(fd, buffer.data(), static_cast<std::size_t>(got))) {
            return FTP_ERR_LOCAL_FILE;
        }
        received += static_cast<std::uint64_t>(got);
        ticker.add(static_cast<std::uint64_t>(got));
        if (static_cast<std::uint32_t>(got) < chunkSize && !requests.empty()) {
            // A short read: drain what follows it, then go on from here.
            if (!drainReads(remote, requests, buffer) || sftp_seek64(remote.value, received) < 0) {
                return FTP_ERR_ABORTED;
            }
        }
    }
    return remote.close() ? 0 : FTP_ERR_ABORTED;
}

// What the partial file of a download records of the remote file: the
// login, its absolute path, size and modification time. A later download
// goes on from the partial file only while all of them are the same.
std::string partialRecord(const SftpContext& context, const std::string& path,
                          const sftp_attributes facts) {
    constexpr std::uint32_t needed = SSH_FILEXFER_ATTR_SIZE | SSH_FILEXFER_ATTR_ACMODTIME;
    if ((facts->flags & needed) != needed) {
        return {};
    }
    const std::uint64_t modified = facts->mtime64 != 0 ? facts->mtime64 : facts->mtime;
    return "QORFtp partial download\n" + context.login().host + '\n' + context.login().userId +
           '\n' + path + '\n' + std::to_string(facts->size) + '\n' + std::to_string(modified) +
           '\n';
}

// A download writes into the target's partial file when the server tells the
// remote file's size and time, and goes on from what that file holds; a
// resume the user chose appends to the target itself.
std::uint32_t download(SftpContext& context, std::string_view localPath,
                       std::string_view remoteName, bool append,
                       const ftp::detail::CancelToken& cancel) {
    const std::string path = context.pathOf(remoteName);
    RemoteFile remote{sftp_open(context.sftp(), path.c_str(), O_RDONLY, 0)};
    if (remote.value == nullptr) {
        return context.connection().failure(remoteName);
    }
    std::uint64_t size = 0;
    bool sizeKnown = false;
    std::string record;
    if (Attributes facts{sftp_fstat(remote.value)}; facts.value != nullptr) {
        size = facts.value->size;
        sizeKnown = (facts.value->flags & SSH_FILEXFER_ATTR_SIZE) != 0;
        record = partialRecord(context, path, facts.value);
    }
    ftp::detail::LocalDownload file;
    bool opened = false;
    if (append) {
        opened = file.openForAppend(localPath);
        append = opened || errno != ENOENT; // nothing to go on from: a whole download
    }
    if (!append) {
        opened =
            record.empty() ? file.create(localPath) : file.openPartial(localPath, record, size);
    }
    if (!opened) {
        return FTP_ERR_LOCAL_FILE;
    }
    if (append && sizeKnown && file.offset() >= size) {
        return file.offset() == size ? ftp::detail::resumeComplete(file)
                                     : ftp::detail::localFileLonger(remoteName);
    }
    ftp::detail::ProgressTicker ticker(file.offset(), size);
    // An error from here on leaves answers on their way: the connection goes,
    // unless a cancel collected them all.
    if (const std::uint32_t error =
            receive(context, remote, file.fd(), file.offset(), remoteName, ticker, cancel)) {
        if (!context.keptAfterCancel()) {
            context.dropWhenDone();
        }
        return error;
    }
    // A file that shrank on the server while it was read ends early: what
    // arrived is not the file the size was told of.
    if (sizeKnown && file.size() != size) {
        ftp::detail::noteRefusal(std::string(remoteName) + ": " + std::to_string(file.size()) +
                                 " of " + std::to_string(size) + " bytes arrived");
        context.keepAfterCancel(); // every answer is read: the session is in step
        return FTP_ERR_ABORTED;
    }
    ticker.finish();
    return file.commit() ? 0 : FTP_ERR_LOCAL_FILE;
}

// Opens the asked name, or for a unique upload the first free one of
// "name", "name.1", "name.2", ... with an exclusive open.
std::uint32_t openForUpload(SftpContext& context, std::string_view remoteName, bool unique,
                            RemoteFile& remote, std::string& chosen) {
    constexpr int maxTries = 1000;
    const std::string base = remoteName.empty() ? std::string("upload") : std::string(remoteName);
    for (int attempt = 0; attempt < (unique ? maxTries : 1); ++attempt) {
        chosen = attempt == 0 ? base : base + "." + std::to_string(attempt);
        const std::string path = context.pathOf(chosen);
        const int flags = O_WRONLY | O_CREAT | (unique ? O_EXCL : O_TRUNC);
        remote.value = sftp_open(context.sftp(), path.c_str(), flags, 0644);
        if (remote.value != nullptr) {
            return 0;
        }
        const int status = sftp_get_error(context.sftp());
        // Servers of version 3 answer an existing name with a plain failure.
        const bool taken =
            unique && (status == SSH_FX_FILE_ALREADY_EXISTS ||
                       (status == SSH_FX_FAILURE &&
                        Attributes{sftp_lstat(context.sftp(), path.c_str())}.value != nullptr));
        if (!taken) {
            return context.connection().failure(chosen);
        }
    }
    ftp::detail::noteRefusal(base + ": no free name beside it");
    return FTP_ERR_REFUSED;
}

// A connection whose channel is out of step cannot be used again: its socket
// is shut so that closing the remote file fails at once instead of waiting
// for an answer that libssh would never recognise.
void abandonConnection(SftpContext& context) {
    if (const int fd = context.connection().socketFd(); fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
    }
    context.dropWhenDone();
}

// Sends the local file from its current position on, with many writes on
// their way. A refused write and a cancel still collect the answers of the
// writes out, so that the session stays usable; a cancelled upload then
// removes the file it left half written, unless it resumed a file that was
// there before.
std::uint32_t sendFile(SftpContext& context, int fd, RemoteFile& remote, const std::string& name,
                       std::uint64_t offset, bool removeOnCancel,
                       ftp::detail::ProgressTicker& ticker,
                       const ftp::detail::CancelToken& cancel) {
    ftp::detail::SftpPipelinedWriter writer(remote.value, context.timeouts().replyMs, offset);
    std::vector<char> buffer(ftp::detail::SftpPipelinedWriter::requestSize);
    std::uint64_t reported = 0;
    const auto report = [&] {
        ticker.add(writer.confirmed() - reported);
        reported = writer.confirmed();
    };
    std::uint32_t error = 0;
    while (error == 0) {
        if (cancel.cancelled()) {
            error = FTP_ERR_ABORTED;
            break;
        }
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = got < 0 ? FTP_ERR_LOCAL_FILE : 0;
            break;
        }
        error = writer.write(buffer.data(), static_cast<std::size_t>(got));
        report();
    }
    const std::uint32_t written = writer.finish();
    report();
    if (error == 0) {
        error = written;
    }
    if (!writer.refusal().empty()) {
        ftp::detail::noteRefusal(name + ": " + writer.refusal());
    }
    if (writer.broken()) {
        abandonConnection(context);
        return error;
    }
    const bool closed = remote.close();
    if (error == FTP_ERR_ABORTED) {
        if (removeOnCancel) {
            sftp_unlink(context.sftp(), context.pathOf(name).c_str());
        }
        context.keepAfterCancel();
    }
    if (error == 0 && !closed) {
        return context.connection().failure(name);
    }
    return error;
}

bool isMissing(int status) {
    return status == SSH_FX_NO_SUCH_FILE || status == SSH_FX_NO_SUCH_PATH;
}

// Where a resumed upload goes on: the remote file's size, or 0 (and exists
// false) when there is none.
std::uint32_t remoteSizeForResume(SftpContext& context, std::string_view name, std::uint64_t& size,
                                  bool& exists) {
    Attributes facts{sftp_stat(context.sftp(), context.pathOf(name).c_str())};
    exists = facts.value != nullptr;
    size = exists ? facts.value->size : 0;
    if (!exists && !isMissing(sftp_get_error(context.sftp()))) {
        return context.connection().failure(name);
    }
    if (exists && (facts.value->flags & SSH_FILEXFER_ATTR_SIZE) == 0) {
        ftp::detail::noteRefusal(std::string(name) + ": the server tells no size");
        return FTP_ERR_REFUSED;
    }
    return 0;
}

std::uint32_t upload(SftpContext& context, std::string_view localPath, std::string_view remoteName,
                     ftp::detail::SftpUpload mode, const ftp::detail::CancelToken& cancel) {
    using ftp::detail::SftpUpload;
    const std::string local(localPath);
    const int fd = ::open(local.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return FTP_ERR_LOCAL_FILE;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    const auto localSize = static_cast<std::uint64_t>(info.st_size);
    std::uint64_t remoteSize = 0;
    bool resuming = false;
    if (mode == SftpUpload::Resume) {
        if (const std::uint32_t error =
                remoteSizeForResume(context, remoteName, remoteSize, resuming)) {
            return error;
        }
        if (resuming && remoteSize >= localSize) {
            if (remoteSize > localSize) {
                return ftp::detail::remoteFileLonger(remoteName);
            }
            ftp::detail::ProgressTicker(localSize, localSize).finish();
            return 0;
        }
        if (::lseek(fd, static_cast<off_t>(remoteSize), SEEK_SET) < 0) {
            return FTP_ERR_LOCAL_FILE;
        }
    }
    RemoteFile remote;
    std::string chosen(remoteName);
    if (resuming) {
        remote.value =
            sftp_open(context.sftp(), context.pathOf(remoteName).c_str(), O_WRONLY, 0644);
        if (remote.value == nullptr) {
            return context.connection().failure(remoteName);
        }
    } else if (const std::uint32_t error =
                   openForUpload(context, remoteName, mode == SftpUpload::Unique, remote, chosen)) {
        return error;
    }
    ftp::detail::ProgressTicker ticker(remoteSize, localSize);
    if (const std::uint32_t error =
            sendFile(context, fd, remote, chosen, remoteSize, !resuming, ticker, cancel)) {
        return error;
    }
    ticker.finish();
    if (mode == SftpUpload::Unique) {
        ftp::detail::setLastUniqueName(chosen);
    }
    return 0;
}

} // namespace

namespace ftp::detail {

int sftpChangeDir(const SftpLogin& login, std::string_view directory) {
    if (directory.empty() || hasNul(directory)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return run(login, [&](SftpContext& context) {
        const std::string path = context.pathOf(directory);
        char* resolved = sftp_canonicalize_path(context.sftp(), path.c_str());
        if (resolved == nullptr) {
            return context.connection().failure(directory);
        }
        const std::string target = resolved;
        ssh_string_free_char(resolved);
        Attributes facts{sftp_stat(context.sftp(), target.c_str())};
        if (facts.value == nullptr) {
            return context.connection().failure(directory);
        }
        if (facts.value->type != SSH_FILEXFER_TYPE_DIRECTORY) {
            noteRefusal(std::string(directory) + ": Not a directory");
            return FTP_ERR_REFUSED;
        }
        context.setDirectory(target);
        return std::uint32_t{0};
    });
}

int sftpLoginDirectory(const SftpLogin& login, std::string& directory) {
    return run(login, [&](SftpContext& context) {
        directory = context.loginDirectory();
        return std::uint32_t{0};
    });
}

int sftpDeleteFile(const SftpLogin& login, std::string_view fileName) {
    if (fileName.empty() || hasNul(fileName)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return run(login, [&](SftpContext& context) {
        const std::string path = context.pathOf(fileName);
        return sftp_unlink(context.sftp(), path.c_str()) == 0
                   ? std::uint32_t{0}
                   : context.connection().failure(fileName);
    });
}

int sftpRemoveDir(const SftpLogin& login, std::string_view directory) {
    if (directory.empty() || hasNul(directory)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return run(login, [&](SftpContext& context) {
        const std::string path = context.pathOf(directory);
        return sftp_rmdir(context.sftp(), path.c_str()) == 0
                   ? std::uint32_t{0}
                   : context.connection().failure(directory);
    });
}

int sftpListToFile(const SftpLogin& login, std::string_view localFile, std::string_view pattern,
                   const ListingTextSink& onText) {
    if (hasNul(pattern)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return run(login, [&](SftpContext& context) {
        return listDirectory(context, localFile, pattern, onText);
    });
}

int sftpGet(const SftpLogin& login, std::string_view localPath, std::string_view remoteName,
            bool append) {
    if (remoteName.empty() || hasNul(remoteName)) {
        return refuse(FTP_ERR_REFUSED);
    }
    const CancelToken cancel;
    return run(login, [&](SftpContext& context) {
        return download(context, localPath, remoteName, append, cancel);
    });
}

int sftpPut(const SftpLogin& login, std::string_view localPath, std::string_view remoteName,
            SftpUpload mode) {
    if ((mode != SftpUpload::Unique && remoteName.empty()) || hasNul(remoteName)) {
        return refuse(FTP_ERR_REFUSED);
    }
    const CancelToken cancel;
    return run(login, [&](SftpContext& context) {
        return upload(context, localPath, remoteName, mode, cancel);
    });
}

int sftpRemoteFileFacts(const SftpLogin& login, std::string_view fileName, FtpRemoteFacts& facts) {
    if (fileName.empty() || hasNul(fileName)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return run(login, [&](SftpContext& context) {
        Attributes found{sftp_stat(context.sftp(), context.pathOf(fileName).c_str())};
        if (found.value == nullptr) {
            return isMissing(sftp_get_error(context.sftp()))
                       ? std::uint32_t{0}
                       : context.connection().failure(fileName);
        }
        facts.exists = true;
        facts.sizeKnown = (found.value->flags & SSH_FILEXFER_ATTR_SIZE) != 0;
        facts.size = facts.sizeKnown ? found.value->size : 0;
        facts.modifiedKnown = (found.value->flags & SSH_FILEXFER_ATTR_ACMODTIME) != 0;
        const std::uint64_t modified =
            found.value->mtime64 != 0 ? found.value->mtime64 : found.value->mtime;
        facts.modified = facts.modifiedKnown ? static_cast<std::int64_t>(modified) : 0;
        return std::uint32_t{0};
    });
}

int sftpMakeDir(const SftpLogin& login, std::string_view directory) {
    if (directory.empty() || hasNul(directory)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return run(login, [&](SftpContext& context) {
        const std::string path = context.pathOf(directory);
        return sftp_mkdir(context.sftp(), path.c_str(), 0755) == 0
                   ? std::uint32_t{0}
                   : context.connection().failure(directory);
    });
}

int sftpCurrentDirectory(const SftpLogin& login, std::string& directory) {
    return run(login, [&](SftpContext& context) {
        directory = context.directory();
        return std::uint32_t{0};
    });
}

int sftpRename(const SftpLogin& login, std::string_view from, std::string_view to) {
    if (from.empty() || to.empty() || hasNul(from) || hasNul(to)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return run(login, [&](SftpContext& context) {
        const std::string source = context.pathOf(from);
        const std::string target = context.pathOf(to);
        return sftp_rename(context.sftp(), source.c_str(), target.c_str()) == 0
                   ? std::uint32_t{0}
                   : context.connection().failure(from);
    });
}

int sftpChangeMode(const SftpLogin& login, std::string_view name, std::uint32_t mode) {
    if (name.empty() || hasNul(name)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return run(login, [&](SftpContext& context) {
        const std::string path = context.pathOf(name);
        return sftp_chmod(context.sftp(), path.c_str(), static_cast<mode_t>(mode)) == 0
                   ? std::uint32_t{0}
                   : context.connection().failure(name);
    });
}

int sftpRawCommand() {
    return refuse(FTP_ERR_REFUSED, "Raw and SITE commands have no meaning in an SFTP session");
}

} // namespace ftp::detail
