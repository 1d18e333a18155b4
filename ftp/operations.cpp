// The library's calls: each is one send step and one reply step (or a short
// sequence of them) run inside runOperation.

#include "ftp/cancel.h"
#include "ftp/control_connection.h"
#include "ftp/data_transfer.h"
#include "ftp/error_state.h"
#include "ftp/ftp_library.h"
#include "ftp/host_address.h"
#include "ftp/local_file.h"
#include "ftp/operation_context.h"
#include "ftp/pipelined_start.h"
#include "ftp/remote_facts.h"
#include "ftp/resume_checks.h"
#include "ftp/sftp_operations.h"
#include "ftp/tls_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>

using ftp::detail::CancelScope;
using ftp::detail::CancelToken;
using ftp::detail::OperationContext;
using ftp::detail::Reply;

namespace {

// The verb of a raw command, upper case.
std::string verbOf(std::string_view text) {
    std::string verb(text.substr(0, text.find(' ')));
    std::transform(verb.begin(), verb.end(), verb.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return verb;
}

std::string_view argumentOf(std::string_view text) {
    const auto blank = text.find(' ');
    return blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
}

// A command that succeeds on a 2xx reply.
std::uint32_t simpleCommand(OperationContext& context, std::string_view verb,
                            std::string_view argument) {
    Reply reply;
    if (const std::uint32_t error = context.connection().command(verb, argument, reply)) {
        return error;
    }
    return reply.kind() == 2 ? 0 : ftp::detail::refusalOf(reply);
}

// Failures after the server has started a transfer all end it.
std::uint32_t transferError(std::uint32_t error) {
    return error == FTP_ERR_TIMEOUT || error == FTP_ERR_LOCAL_FILE ? error : FTP_ERR_ABORTED;
}

// How long a server gets to answer the ABOR of a cancelled transfer before
// its connection is given up; the whole cancel stays within a second.
constexpr auto abortAnswerTime = std::chrono::milliseconds(700);

// The user stopped the transfer. The data connection goes down with a reset,
// so that no server takes a cut-off upload for a complete one; ABOR tells the
// server, and PWD marks where its answers end: whatever the transfer and ABOR
// drew (426, 226, 225 or nothing) comes before PWD's 257. A server that gets
// there in time keeps the control connection in step.
std::uint32_t abandonTransfer(OperationContext& context, ftp::detail::Socket& data) {
    using Clock = std::chrono::steady_clock;
    context.registry().setCancelToken(nullptr); // this exchange is not cut short itself
    data.closeWithReset();
    auto& connection = context.connection();
    const auto deadline = Clock::now() + abortAnswerTime;
    if (connection.send("ABOR") != 0 || connection.send("PWD") != 0) {
        return FTP_ERR_ABORTED;
    }
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        Reply reply;
        if (left <= 0 || connection.receive(reply, static_cast<int>(left)) != 0) {
            break;
        }
        if (reply.code == 257) {
            context.keepAfterCancel();
            break;
        }
    }
    // What the server said to the ABOR (426 ...) is no reason of the failure:
    // the user stopped the transfer.
    ftp::detail::forgetRefusal();
    return FTP_ERR_ABORTED;
}

// The record of a partial file: the remote file as a whole (login, directory
// and name, size and time), so that a later download goes on from the
// partial file only while all of them are the same. Empty when the server
// does not tell both size and time.
std::string partialRecord(OperationContext& context, std::string_view name,
                          const ftp::detail::RemoteFileAnswers& answers) {
    if (!answers.facts.sizeKnown || answers.modifiedText.empty()) {
        return {};
    }
    const auto& login = context.login();
    std::string record = "QORFtp partial download\n" + login.host + '\n' + login.userId + '\n';
    // An absolute name says it all, whichever connection of the login
    // downloads it and wherever that connection stands.
    if (name.empty() || name.front() != '/') {
        for (const std::string& step : context.directoryTrail()) {
            record += step + '\n';
        }
    }
    record += std::string(name) + '\n' + answers.sizeText + '\n' + answers.modifiedText + '\n';
    return record;
}

// Whether a transfer may start from the beginning when the server refuses
// to go on from an offset.
enum class Restart { Optional, Required };

// The transfer command's first answer: 1xx starts the transfer (and, on a
// TLS session, the data connection's handshake).
std::uint32_t judgePreliminary(ftp::detail::ControlConnection& connection,
                               ftp::detail::Socket& data, const Reply& preliminary) {
    if (preliminary.kind() == 1) {
        return connection.secureData(data);
    }
    if (preliminary.code == 425) {
        return FTP_ERR_DATA_CONNECTION;
    }
    return ftp::detail::refusalOf(preliminary);
}

// Opens the data connection and sends the transfer command; on success the
// server has answered 1xx and preliminary holds that answer. restartAt > 0
// asks the server to go on from there (REST); a server that will not sets it
// to 0 and sends from the start, unless the restart is required: then the
// call fails with the refusal before the transfer command goes out.
// Where the connection has shown that its passive command works, the
// commands go out together (not when the restart is required).
std::uint32_t startTransfer(OperationContext& context, int transferType, std::string_view verb,
                            std::string_view argument, ftp::detail::Socket& data,
                            Reply& preliminary, std::uint64_t& restartAt,
                            Restart restart = Restart::Optional) {
    auto& connection = context.connection();
    if (!ftp::detail::isSafeCommandText(argument)) {
        return FTP_ERR_NOT_SENT; // before any command, so the connection stays in step
    }
    if (const std::uint32_t error = connection.setType(transferType)) {
        return error;
    }
    if (context.pipelines() && connection.passiveWorks() &&
        (restartAt == 0 || restart == Restart::Optional)) {
        const std::uint32_t error =
            ftp::detail::startPipelined(connection, verb, argument, data, preliminary, restartAt);
        if (error == FTP_ERR_TIMEOUT) {
            // Perhaps a server that drops what comes behind a command.
            context.stopPipelining();
        }
        return error != 0 ? error : judgePreliminary(connection, data, preliminary);
    }
    if (const std::uint32_t error = connection.openData(data)) {
        return error;
    }
    if (restartAt > 0) {
        Reply rest;
        if (const std::uint32_t error =
                connection.command("REST", std::to_string(restartAt), rest)) {
            return error;
        }
        if (rest.code != 350) {
            if (restart == Restart::Required) {
                return ftp::detail::refusalOf(rest);
            }
            restartAt = 0;
        }
    }
    if (const std::uint32_t error = connection.command(verb, argument, preliminary)) {
        return error;
    }
    return judgePreliminary(connection, data, preliminary);
}

// The reply after the data connection has closed: 2xx means complete.
std::uint32_t finishTransfer(OperationContext& context, Reply& reply) {
    if (const std::uint32_t error = context.connection().receive(reply)) {
        return transferError(error);
    }
    return reply.kind() == 2 ? 0 : FTP_ERR_ABORTED;
}

// A transfer the server confirmed that did not move the whole file fails;
// its replies are all read, so the connection stays in step.
std::uint32_t cutShort(OperationContext& context, const std::string& why) {
    ftp::detail::noteRefusal(why);
    context.keepAfterCancel();
    return FTP_ERR_ABORTED;
}

// A download is complete when it holds as many bytes as the server said the
// file has, or, where the server said no size, when an encrypted data
// connection ended with close_notify: a bare end there may be an attacker's
// or a broken network's, not the end of the file.
std::uint32_t checkComplete(OperationContext& context, std::string_view name,
                            const FtpRemoteFacts& facts, std::uint64_t size, bool bareTlsEnd) {
    const std::string what = name.empty() ? std::string("the listing") : std::string(name);
    if (facts.sizeKnown && size != facts.size) {
        return cutShort(context, what + ": " + std::to_string(size) + " of " +
                                     std::to_string(facts.size) + " bytes arrived");
    }
    if (!facts.sizeKnown && bareTlsEnd) {
        return cutShort(context, what + ": the encrypted data connection ended without "
                                        "close_notify, the data may be cut short");
    }
    return 0;
}

// Where a download puts its bytes: a temporary file renamed over the target
// at the end (listings, ASCII), the target's partial file where the server
// describes the remote file (binary), or the end of the target itself (a
// resume the user chose).
enum class LocalTarget { Replace, Partial, Append };

// What a download knows of the remote file before it starts: known (may be
// nullptr) holds what a listing told; only what it leaves open is asked.
std::uint32_t receiveIntoFile(OperationContext& context, std::string_view localPath,
                              int transferType, std::string_view verb, std::string_view argument,
                              const CancelToken& cancel, LocalTarget target,
                              const FtpRemoteFacts* known,
                              const ListingTextSink* onText = nullptr) {
    const CancelScope scope(context.registry(), cancel);
    ftp::detail::Socket data;
    const auto fail = [&](std::uint32_t error) {
        return cancel.cancelled() ? abandonTransfer(context, data) : error;
    };
    ftp::detail::RemoteFileAnswers answers;
    if (known != nullptr && known->sizeKnown && known->modifiedKnown) {
        answers = ftp::detail::answersFromListing(*known);
    } else if (target != LocalTarget::Replace && ftp::detail::isSafeCommandText(argument)) {
        // SIZE counts the bytes of the type in force: binary, as the download.
        if (const std::uint32_t error = context.connection().setType(transferType)) {
            return fail(error);
        }
        if (const std::uint32_t error =
                ftp::detail::askRemoteFacts(context.connection(), argument, answers)) {
            return fail(error);
        }
    }
    const FtpRemoteFacts& facts = answers.facts;
    ftp::detail::LocalDownload file;
    bool opened = false;
    if (target == LocalTarget::Append) {
        opened = file.openForAppend(localPath);
        if (!opened && errno == ENOENT) {
            target = LocalTarget::Partial; // nothing to go on from: a whole download
        }
    }
    if (target == LocalTarget::Partial) {
        const std::string record = partialRecord(context, argument, answers);
        opened = record.empty() ? file.create(localPath)
                                : file.openPartial(localPath, record, facts.size);
    } else if (target == LocalTarget::Replace) {
        opened = file.create(localPath);
    }
    if (!opened) {
        context.keepOnLocalError();
        return FTP_ERR_LOCAL_FILE;
    }
    if (target == LocalTarget::Append && facts.sizeKnown && file.offset() >= facts.size) {
        return file.offset() == facts.size ? ftp::detail::resumeComplete(file)
                                           : ftp::detail::localFileLonger(argument);
    }
    Reply reply;
    std::uint64_t offset = file.offset();
    if (const std::uint32_t error =
            startTransfer(context, transferType, verb, argument, data, reply, offset,
                          target == LocalTarget::Append ? Restart::Required : Restart::Optional)) {
        return fail(error);
    }
    if (offset != file.offset() && !file.restartEmpty()) {
        return FTP_ERR_LOCAL_FILE;
    }
    ftp::detail::ProgressTicker ticker(offset, facts.size);
    const std::uint32_t error = ftp::detail::receiveToFile(
        data, file.fd(), transferType == FTP_TYPE_ASCII, context.timeouts().dataMs, ticker, onText);
    if (error != 0) {
        return fail(transferError(error));
    }
    const bool bareTlsEnd = data.tls() != nullptr && data.tls()->endedWithoutCloseNotify();
    data.close();
    if (const std::uint32_t replyError = finishTransfer(context, reply)) {
        return fail(replyError);
    }
    if (const std::uint32_t incomplete =
            checkComplete(context, argument, facts, file.size(), bareTlsEnd)) {
        return incomplete;
    }
    ticker.finish();
    return file.commit() ? 0 : FTP_ERR_LOCAL_FILE;
}

// What an upload does with the remote name.
enum class RemoteTarget { Replace, Unique, Resume };

// The size of the remote file an upload resumes (0 when there is none), in
// binary. A server that will not tell it leaves nothing to resume from.
std::uint32_t remoteSizeForResume(OperationContext& context, std::string_view name,
                                  std::uint64_t& size, bool& exists) {
    auto& connection = context.connection();
    if (const std::uint32_t error = connection.setType(FTP_TYPE_BINARY)) {
        return error;
    }
    ftp::detail::RemoteFileAnswers answers;
    if (const std::uint32_t error = ftp::detail::askRemoteSize(connection, name, answers)) {
        return error;
    }
    size = answers.facts.size;
    exists = !answers.missing();
    if (exists && !answers.facts.sizeKnown) {
        return answers.sizeCode == 213 ? FTP_ERR_REPLY : FTP_ERR_REFUSED;
    }
    return 0;
}

// The server's own count of what an upload stored, where it tells one: a
// server that lost bytes on the way to its disk must not pass for complete.
std::uint32_t checkStoredSize(OperationContext& context, std::string_view name,
                              std::uint64_t expected) {
    ftp::detail::RemoteFileAnswers answers;
    if (const std::uint32_t error =
            ftp::detail::askRemoteSize(context.connection(), name, answers)) {
        return error;
    }
    if (!answers.facts.sizeKnown || answers.facts.size == expected) {
        return 0;
    }
    return cutShort(context, std::string(name) + ": the server holds " +
                                 std::to_string(answers.facts.size) + " of " +
                                 std::to_string(expected) + " bytes");
}

std::uint32_t sendFile(OperationContext& context, std::string_view localPath,
                       std::string_view remoteName, int transferType, RemoteTarget target,
                       const CancelToken& cancel) {
    const CancelScope scope(context.registry(), cancel);
    const std::string path(localPath);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        context.keepOnLocalError();
        return FTP_ERR_LOCAL_FILE;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    const auto localSize = static_cast<std::uint64_t>(info.st_size);
    ftp::detail::Socket data;
    const auto fail = [&](std::uint32_t error) {
        return cancel.cancelled() ? abandonTransfer(context, data) : error;
    };
    std::uint64_t remoteSize = 0;
    bool remoteExists = false;
    if (target == RemoteTarget::Resume) {
        if (const std::uint32_t error =
                remoteSizeForResume(context, remoteName, remoteSize, remoteExists)) {
            return fail(error);
        }
        if (remoteSize > localSize) {
            return ftp::detail::remoteFileLonger(remoteName);
        }
        if (remoteExists && remoteSize == localSize) {
            ftp::detail::ProgressTicker(localSize, localSize).finish();
            return 0;
        }
        if (::lseek(fd, static_cast<off_t>(remoteSize), SEEK_SET) < 0) {
            context.keepOnLocalError();
            return FTP_ERR_LOCAL_FILE;
        }
    }
    Reply reply;
    std::uint64_t noRestart = 0;
    const char* verb = target == RemoteTarget::Unique ? "STOU" : remoteSize > 0 ? "APPE" : "STOR";
    std::uint32_t started =
        startTransfer(context, transferType, verb, remoteName, data, reply, noRestart);
    // A server that does not know APPE may still go on from an offset.
    const bool appendUnknown = reply.code == 500 || reply.code == 502 || reply.code == 504;
    if (started == FTP_ERR_REFUSED && remoteSize > 0 && appendUnknown) {
        std::uint64_t restartAt = remoteSize;
        started = startTransfer(context, transferType, "STOR", remoteName, data, reply, restartAt,
                                Restart::Required);
    }
    if (started != 0) {
        return fail(started);
    }
    std::string uniqueName =
        target == RemoteTarget::Unique ? ftp::detail::parseUniqueName(reply.text) : "";
    ftp::detail::ProgressTicker ticker(remoteSize, localSize);
    const std::uint32_t error = ftp::detail::sendFromFile(data, fd, transferType == FTP_TYPE_ASCII,
                                                          context.timeouts().dataMs, ticker);
    if (error != 0) {
        return fail(transferError(error));
    }
    const std::uint32_t replyError = finishTransfer(context, reply);
    data.close();
    if (replyError != 0) {
        return fail(replyError);
    }
    if (target == RemoteTarget::Unique && uniqueName.empty()) {
        uniqueName = ftp::detail::parseUniqueName(reply.text);
    }
    // An ASCII upload's size on the server depends on the server's line ends.
    const std::string_view stored = target == RemoteTarget::Unique ? uniqueName : remoteName;
    if (transferType == FTP_TYPE_BINARY && !stored.empty()) {
        if (const std::uint32_t error = checkStoredSize(context, stored, localSize)) {
            return error;
        }
    }
    ticker.finish();
    if (target == RemoteTarget::Unique) {
        ftp::detail::setLastUniqueName(std::move(uniqueName));
    }
    return 0;
}

// Bad arguments are refused before any connection is made.
int refuse(std::uint32_t error) {
    ftp::detail::forgetRefusal();
    ftp::detail::startCall();
    ftp::detail::setErrorCode(error);
    return 1;
}

// An operation of one command whose argument must be given, run in the
// connection's current directory.
int simpleOperation(std::string_view host, std::string_view userId, std::string_view password,
                    std::string_view account, std::string_view verb, std::string_view argument) {
    if (argument.empty() || !ftp::detail::isSafeCommandText(argument)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true,
        [&](OperationContext& context) { return simpleCommand(context, verb, argument); });
}

ftp::detail::SftpLogin sftpLogin(std::string_view host, std::string_view userId,
                                 std::string_view password, std::string_view account) {
    return {host, userId, password, account};
}

bool validTransferType(int transferType) {
    return transferType == FTP_TYPE_ASCII || transferType == FTP_TYPE_BINARY;
}

} // namespace

int ftpChangeDir(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view directory) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpChangeDir(sftpLogin(host, userId, password, account), directory);
    }
    if (directory.empty() || !ftp::detail::isSafeCommandText(directory)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    const bool absolute = directory.front() == '/';
    return ftp::detail::runOperation(
        host, userId, password, account, !absolute, [&](OperationContext& context) {
            if (const std::uint32_t error = simpleCommand(context, "CWD", directory)) {
                return error;
            }
            context.directoryChanged(directory);
            return std::uint32_t{0};
        });
}

int ftpLoginDirectory(std::string_view host, std::string_view userId, std::string_view password,
                      std::string_view account, std::string& directory) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpLoginDirectory(sftpLogin(host, userId, password, account),
                                               directory);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            if (const std::uint32_t error = context.findLoginDirectory()) {
                return error;
            }
            directory = context.loginDirectory();
            return directory.empty() ? FTP_ERR_REPLY : std::uint32_t{0};
        });
}

int ftpDeleteFile(std::string_view host, std::string_view userId, std::string_view password,
                  std::string_view account, std::string_view fileName) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpDeleteFile(sftpLogin(host, userId, password, account), fileName);
    }
    return simpleOperation(host, userId, password, account, "DELE", fileName);
}

int ftpListToFile(std::string_view host, std::string_view userId, std::string_view password,
                  std::string_view account, std::string_view localFile, std::string_view pattern) {
    return ftpListToFile(host, userId, password, account, localFile, pattern, {});
}

int ftpListToFile(std::string_view host, std::string_view userId, std::string_view password,
                  std::string_view account, std::string_view localFile, std::string_view pattern,
                  const ListingTextSink& onText) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpListToFile(sftpLogin(host, userId, password, account), localFile,
                                           pattern, onText);
    }
    if (!ftp::detail::isSafeCommandText(pattern)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    const CancelToken cancel;
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            // A machine listing tells exact sizes and UTC times in one format
            // for every server; a pattern is for LIST alone.
            const bool machine = pattern.empty() && context.connection().features().machineListings;
            return receiveIntoFile(context, localFile, FTP_TYPE_ASCII, machine ? "MLSD" : "LIST",
                                   pattern, cancel, LocalTarget::Replace, nullptr,
                                   onText ? &onText : nullptr);
        });
}

namespace {

// The downloads: the checks before any connection, then the transfer.
int getFile(std::string_view host, std::string_view userId, std::string_view password,
            std::string_view account, std::string_view localPath, std::string_view remoteName,
            std::string_view openMode, int transferType, const FtpRemoteFacts* known) {
    const bool append = openMode == "a";
    if ((openMode != "w" && openMode != "wb" && !append) ||
        (append && transferType != FTP_TYPE_BINARY)) {
        return refuse(FTP_ERR_LOCAL_FILE);
    }
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpGet(sftpLogin(host, userId, password, account), localPath,
                                    remoteName, append);
    }
    if (remoteName.empty() || !ftp::detail::isSafeCommandText(remoteName) ||
        !validTransferType(transferType)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    const CancelToken cancel;
    const LocalTarget target = append                            ? LocalTarget::Append
                               : transferType == FTP_TYPE_BINARY ? LocalTarget::Partial
                                                                 : LocalTarget::Replace;
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            return receiveIntoFile(context, localPath, transferType, "RETR", remoteName, cancel,
                                   target, known);
        });
}

} // namespace

int ftpGet(std::string_view host, std::string_view userId, std::string_view password,
           std::string_view account, std::string_view localPath, std::string_view remoteName,
           std::string_view openMode, int transferType) {
    return getFile(host, userId, password, account, localPath, remoteName, openMode, transferType,
                   nullptr);
}

int ftpGetKnown(std::string_view host, std::string_view userId, std::string_view password,
                std::string_view account, std::string_view localPath, std::string_view remoteName,
                std::string_view openMode, int transferType, const FtpRemoteFacts& facts) {
    return getFile(host, userId, password, account, localPath, remoteName, openMode, transferType,
                   &facts);
}

namespace {

// The uploads: the checks before any connection, then the transfer.
int putFile(std::string_view host, std::string_view userId, std::string_view password,
            std::string_view account, std::string_view localPath, std::string_view remoteName,
            int transferType, RemoteTarget target) {
    if (target == RemoteTarget::Unique) {
        ftp::detail::setLastUniqueName({});
    }
    if (ftp::detail::isSftpHostText(host)) {
        const auto mode = target == RemoteTarget::Unique   ? ftp::detail::SftpUpload::Unique
                          : target == RemoteTarget::Resume ? ftp::detail::SftpUpload::Resume
                                                           : ftp::detail::SftpUpload::Replace;
        return ftp::detail::sftpPut(sftpLogin(host, userId, password, account), localPath,
                                    remoteName, mode);
    }
    if ((target != RemoteTarget::Unique && remoteName.empty()) ||
        !ftp::detail::isSafeCommandText(remoteName) || !validTransferType(transferType)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    const CancelToken cancel;
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            return sendFile(context, localPath, remoteName, transferType, target, cancel);
        });
}

} // namespace

int ftpPut(std::string_view host, std::string_view userId, std::string_view password,
           std::string_view account, std::string_view localPath, std::string_view remoteName,
           int transferType) {
    return putFile(host, userId, password, account, localPath, remoteName, transferType,
                   RemoteTarget::Replace);
}

int ftpPutResume(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view localPath, std::string_view remoteName,
                 int transferType) {
    if (transferType != FTP_TYPE_BINARY) {
        return refuse(FTP_ERR_LOCAL_FILE);
    }
    return putFile(host, userId, password, account, localPath, remoteName, transferType,
                   RemoteTarget::Resume);
}

int ftpPutUnique(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view localPath, std::string_view remoteName,
                 int transferType) {
    return putFile(host, userId, password, account, localPath, remoteName, transferType,
                   RemoteTarget::Unique);
}

int ftpRemoteFileFacts(std::string_view host, std::string_view userId, std::string_view password,
                       std::string_view account, std::string_view fileName, FtpRemoteFacts& facts) {
    facts = {};
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpRemoteFileFacts(sftpLogin(host, userId, password, account),
                                                fileName, facts);
    }
    if (fileName.empty() || !ftp::detail::isSafeCommandText(fileName)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            auto& connection = context.connection();
            if (const std::uint32_t error = connection.setType(FTP_TYPE_BINARY)) {
                return error;
            }
            ftp::detail::RemoteFileAnswers answers;
            if (const std::uint32_t error =
                    ftp::detail::askRemoteFacts(connection, fileName, answers)) {
                return error;
            }
            if (answers.silent()) {
                return FTP_ERR_REFUSED; // MDTM's refusal is the one noted
            }
            facts = answers.facts;
            return std::uint32_t{0};
        });
}

int ftpQuote(std::string_view host, std::string_view userId, std::string_view password,
             std::string_view account, std::string_view commandText) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpRawCommand();
    }
    // CR or LF would smuggle a second command onto the connection.
    if (commandText.empty() || !ftp::detail::isSafeCommandText(commandText)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            auto& connection = context.connection();
            Reply reply;
            if (const std::uint32_t error = connection.command(commandText, {}, reply)) {
                return error;
            }
            // A 1xx announces a transfer that cannot come (no data
            // connection): the final answer follows.
            for (int preliminary = 0; reply.kind() == 1; ++preliminary) {
                if (preliminary == ftp::detail::maxPreliminaryReplies) {
                    return FTP_ERR_REPLY;
                }
                if (const std::uint32_t error = connection.receive(reply)) {
                    return error;
                }
            }
            const std::string verb = verbOf(commandText);
            // Commands that change what the library knows of the connection.
            if (verb == "USER" || verb == "PASS" || verb == "ACCT" || verb == "REIN" ||
                verb == "QUIT") {
                context.dropWhenDone();
            }
            if (verb == "TYPE") {
                connection.forgetType();
            }
            if (reply.kind() != 2 && reply.kind() != 3) {
                return ftp::detail::refusalOf(reply);
            }
            if (verb == "CWD" || verb == "XCWD") {
                context.directoryChanged(argumentOf(commandText));
            } else if (verb == "CDUP" || verb == "XCUP") {
                context.directoryChanged("..");
            }
            return std::uint32_t{0};
        });
}

int ftpRemoveDir(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view directory) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpRemoveDir(sftpLogin(host, userId, password, account), directory);
    }
    return simpleOperation(host, userId, password, account, "RMD", directory);
}

int ftpSite(std::string_view host, std::string_view userId, std::string_view password,
            std::string_view account, std::string_view commandText) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpRawCommand();
    }
    return simpleOperation(host, userId, password, account, "SITE", commandText);
}

int ftpMakeDir(std::string_view host, std::string_view userId, std::string_view password,
               std::string_view account, std::string_view directory) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpMakeDir(sftpLogin(host, userId, password, account), directory);
    }
    return simpleOperation(host, userId, password, account, "MKD", directory);
}

int ftpCurrentDirectory(std::string_view host, std::string_view userId, std::string_view password,
                        std::string_view account, std::string& directory) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpCurrentDirectory(sftpLogin(host, userId, password, account),
                                                 directory);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            const auto& trail = context.directoryTrail();
            if (trail.size() == 1 && trail.front().starts_with('/')) {
                directory = trail.front(); // PWD named it right after the change
                return std::uint32_t{0};
            }
            Reply reply;
            if (const std::uint32_t error = context.connection().command("PWD", {}, reply)) {
                return error;
            }
            directory = reply.code == 257 ? ftp::detail::parsePwdPath(reply.text) : "";
            return directory.starts_with('/') ? std::uint32_t{0} : FTP_ERR_REPLY;
        });
}

int ftpRename(std::string_view host, std::string_view userId, std::string_view password,
              std::string_view account, std::string_view from, std::string_view to) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpRename(sftpLogin(host, userId, password, account), from, to);
    }
    if (from.empty() || to.empty() || !ftp::detail::isSafeCommandText(from) ||
        !ftp::detail::isSafeCommandText(to)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            Reply reply;
            if (const std::uint32_t error = context.connection().command("RNFR", from, reply)) {
                return error;
            }
            if (reply.code != 350) {
                // Only "350 ready for the new name" lets RNTO follow.
                return reply.kind() >= 4 ? ftp::detail::refusalOf(reply) : FTP_ERR_REPLY;
            }
            return simpleCommand(context, "RNTO", to);
        });
}

int ftpChangeMode(std::string_view host, std::string_view userId, std::string_view password,
                  std::string_view account, std::string_view name, std::uint32_t mode) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpChangeMode(sftpLogin(host, userId, password, account), name,
                                           mode & 07777);
    }
    if (name.empty() || !ftp::detail::isSafeCommandText(name)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    char octal[8];
    std::snprintf(octal, sizeof octal, "%o", static_cast<unsigned>(mode & 07777));
    const std::string argument = std::string("CHMOD ") + octal + ' ' + std::string(name);
    return ftp::detail::runOperation(
        host, userId, password, account, true,
        [&](OperationContext& context) { return simpleCommand(context, "SITE", argument); });
}
