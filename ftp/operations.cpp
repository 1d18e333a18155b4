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
#include "ftp/sftp_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>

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

// While a transfer step runs, a cancel reaches every wait of its connection.
class CancelScope {
  public:
    CancelScope(OperationContext& context, const CancelToken& token)
        : m_registry(context.registry()) {
        m_registry.setCancelToken(&token);
    }
    ~CancelScope() { m_registry.setCancelToken(nullptr); }
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

  private:
    ftp::detail::AbortRegistry& m_registry;
};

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

// What a binary download learns of the remote file first: its size and
// modification time, which tell whether a partial file still belongs to it.
struct RemoteFacts {
    std::uint64_t size = 0;
    std::string record; // empty when the server does not tell both
};

std::string replyArgument(const Reply& reply) {
    const std::string_view text = reply.text;
    const auto start = text.find_first_not_of(' ');
    const auto end = text.find_last_not_of(" \r\n");
    return start == std::string_view::npos ? std::string()
                                           : std::string(text.substr(start, end - start + 1));
}

std::uint32_t askRemoteFacts(OperationContext& context, std::string_view name, RemoteFacts& facts) {
    auto& connection = context.connection();
    Reply sizeReply;
    if (const std::uint32_t error = connection.command("SIZE", name, sizeReply)) {
        return error;
    }
    Reply timeReply;
    if (const std::uint32_t error = connection.command("MDTM", name, timeReply)) {
        return error;
    }
    const std::string size = replyArgument(sizeReply);
    const std::string modified = replyArgument(timeReply);
    const auto parsed = std::from_chars(size.data(), size.data() + size.size(), facts.size);
    if (sizeReply.code != 213 || timeReply.code != 213 || parsed.ec != std::errc() ||
        parsed.ptr != size.data() + size.size() || modified.empty()) {
        facts = {};
        return 0;
    }
    // The remote file as a whole: login, directory and name, size and time.
    const auto& login = context.login();
    facts.record = "QORFtp partial download\n" + login.host + '\n' + login.userId + '\n';
    for (const std::string& step : context.directoryTrail()) {
        facts.record += step + '\n';
    }
    facts.record += std::string(name) + '\n' + size + '\n' + modified + '\n';
    return 0;
}

// Opens the data connection and sends the transfer command; on success the
// server has answered 1xx and preliminary holds that answer. restartAt > 0
// asks the server to go on from there (REST); a server that will not sets it
// to 0 and sends from the start.
std::uint32_t startTransfer(OperationContext& context, int transferType, std::string_view verb,
                            std::string_view argument, ftp::detail::Socket& data,
                            Reply& preliminary, std::uint64_t& restartAt) {
    auto& connection = context.connection();
    if (!ftp::detail::isSafeCommandText(argument)) {
        return FTP_ERR_NOT_SENT; // before any command, so the connection stays in step
    }
    if (const std::uint32_t error = connection.setType(transferType)) {
        return error;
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
            restartAt = 0;
        }
    }
    if (const std::uint32_t error = connection.command(verb, argument, preliminary)) {
        return error;
    }
    if (preliminary.kind() == 1) {
        return connection.secureData(data);
    }
    if (preliminary.code == 425) {
        return FTP_ERR_DATA_CONNECTION;
    }
    return ftp::detail::refusalOf(preliminary);
}

// The reply after the data connection has closed: 2xx means complete.
std::uint32_t finishTransfer(OperationContext& context, Reply& reply) {
    if (const std::uint32_t error = context.connection().receive(reply)) {
        return transferError(error);
    }
    return reply.kind() == 2 ? 0 : FTP_ERR_ABORTED;
}

// Download and listing: into a temporary file renamed over localPath at the
// end. A binary download (resumable) writes into the target's partial file
// when the server describes the remote file, and goes on from what it holds.
std::uint32_t receiveIntoFile(OperationContext& context, std::string_view localPath,
                              int transferType, std::string_view verb, std::string_view argument,
                              const CancelToken& cancel, bool resumable,
                              const ListingTextSink* onText = nullptr) {
    CancelScope scope(context, cancel);
    ftp::detail::Socket data;
    const auto fail = [&](std::uint32_t error) {
        return cancel.cancelled() ? abandonTransfer(context, data) : error;
    };
    RemoteFacts facts;
    if (resumable && ftp::detail::isSafeCommandText(argument)) {
        // SIZE counts the bytes of the type in force: binary, as the download.
        if (const std::uint32_t error = context.connection().setType(transferType)) {
            return fail(error);
        }
        if (const std::uint32_t error = askRemoteFacts(context, argument, facts)) {
            return fail(error);
        }
    }
    ftp::detail::TempFileBeside file;
    if (facts.record.empty() ? !file.create(localPath)
                             : !file.openPartial(localPath, facts.record, facts.size)) {
        context.keepOnLocalError();
        return FTP_ERR_LOCAL_FILE;
    }
    Reply reply;
    std::uint64_t offset = file.offset();
    if (const std::uint32_t error =
            startTransfer(context, transferType, verb, argument, data, reply, offset)) {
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
    data.close();
    if (const std::uint32_t replyError = finishTransfer(context, reply)) {
        return fail(replyError);
    }
    ticker.finish();
    return file.commit() ? 0 : FTP_ERR_LOCAL_FILE;
}

std::uint32_t sendFile(OperationContext& context, std::string_view localPath,
                       std::string_view remoteName, int transferType, bool unique,
                       const CancelToken& cancel) {
    CancelScope scope(context, cancel);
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
    ftp::detail::Socket data;
    const auto fail = [&](std::uint32_t error) {
        return cancel.cancelled() ? abandonTransfer(context, data) : error;
    };
    Reply reply;
    std::uint64_t noRestart = 0;
    if (const std::uint32_t error = startTransfer(context, transferType, unique ? "STOU" : "STOR",
                                                  remoteName, data, reply, noRestart)) {
        return fail(error);
    }
    std::string uniqueName = unique ? ftp::detail::parseUniqueName(reply.text) : "";
    ftp::detail::ProgressTicker ticker(0, static_cast<std::uint64_t>(info.st_size));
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
    ticker.finish();
    if (unique) {
        if (uniqueName.empty()) {
            uniqueName = ftp::detail::parseUniqueName(reply.text);
        }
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
            return receiveIntoFile(context, localFile, FTP_TYPE_ASCII, "LIST", pattern, cancel,
                                   false, onText ? &onText : nullptr);
        });
}

int ftpGet(std::string_view host, std::string_view userId, std::string_view password,
           std::string_view account, std::string_view localPath, std::string_view remoteName,
           std::string_view openMode, int transferType) {
    if (openMode != "w" && openMode != "wb") {
        return refuse(FTP_ERR_LOCAL_FILE);
    }
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpGet(sftpLogin(host, userId, password, account), localPath,
                                    remoteName);
    }
    if (remoteName.empty() || !ftp::detail::isSafeCommandText(remoteName) ||
        !validTransferType(transferType)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    const CancelToken cancel;
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            return receiveIntoFile(context, localPath, transferType, "RETR", remoteName, cancel,
                                   transferType == FTP_TYPE_BINARY);
        });
}

int ftpPut(std::string_view host, std::string_view userId, std::string_view password,
           std::string_view account, std::string_view localPath, std::string_view remoteName,
           int transferType) {
    if (ftp::detail::isSftpHostText(host)) {
        return ftp::detail::sftpPut(sftpLogin(host, userId, password, account), localPath,
                                    remoteName, false);
    }
    if (remoteName.empty() || !ftp::detail::isSafeCommandText(remoteName) ||
        !validTransferType(transferType)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    const CancelToken cancel;
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            return sendFile(context, localPath, remoteName, transferType, false, cancel);
        });
}

int ftpPutUnique(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view localPath, std::string_view remoteName,
                 int transferType) {
    if (ftp::detail::isSftpHostText(host)) {
        ftp::detail::setLastUniqueName({});
        return ftp::detail::sftpPut(sftpLogin(host, userId, password, account), localPath,
                                    remoteName, true);
    }
    ftp::detail::setLastUniqueName({});
    if (!ftp::detail::isSafeCommandText(remoteName) || !validTransferType(transferType)) {
        return refuse(FTP_ERR_NOT_SENT);
    }
    const CancelToken cancel;
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            return sendFile(context, localPath, remoteName, transferType, true, cancel);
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
