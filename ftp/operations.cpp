// The library's calls: each is one send step and one reply step (or a short
// sequence of them) run inside runOperation.

#include "ftp/control_connection.h"
#include "ftp/data_transfer.h"
#include "ftp/error_state.h"
#include "ftp/ftp_library.h"
#include "ftp/local_file.h"
#include "ftp/operation_context.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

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

// Opens the data connection and sends the transfer command; on success the
// server has answered 1xx and preliminary holds that answer.
std::uint32_t startTransfer(OperationContext& context, int transferType, std::string_view verb,
                            std::string_view argument, ftp::detail::Socket& data,
                            Reply& preliminary) {
    auto& connection = context.connection();
    if (!ftp::detail::isSafeCommandText(argument)) {
        return FTP_ERR_REFUSED; // before any command, so the connection stays in step
    }
    if (const std::uint32_t error = connection.setType(transferType)) {
        return error;
    }
    if (const std::uint32_t error = connection.openData(data)) {
        return error;
    }
    if (const std::uint32_t error = connection.command(verb, argument, preliminary)) {
        return error;
    }
    if (preliminary.kind() == 1) {
        return 0;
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

// Download and listing: into a temporary file renamed over localPath at the end.
std::uint32_t receiveIntoFile(OperationContext& context, std::string_view localPath,
                              int transferType, std::string_view verb, std::string_view argument) {
    ftp::detail::TempFileBeside file;
    if (!file.create(localPath)) {
        context.keepOnLocalError();
        return FTP_ERR_LOCAL_FILE;
    }
    ftp::detail::Socket data;
    Reply reply;
    if (const std::uint32_t error =
            startTransfer(context, transferType, verb, argument, data, reply)) {
        return error;
    }
    ftp::detail::ProgressTicker ticker;
    const std::uint32_t error = ftp::detail::receiveToFile(
        data, file.fd(), transferType == FTP_TYPE_ASCII, context.timeouts().dataMs, ticker);
    data.close();
    if (error != 0) {
        return transferError(error);
    }
    if (const std::uint32_t replyError = finishTransfer(context, reply)) {
        return replyError;
    }
    ticker.finish();
    return file.commit() ? 0 : FTP_ERR_LOCAL_FILE;
}

std::uint32_t sendFile(OperationContext& context, std::string_view localPath,
                       std::string_view remoteName, int transferType, bool unique) {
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
    Reply reply;
    if (const std::uint32_t error = startTransfer(context, transferType, unique ? "STOU" : "STOR",
                                                  remoteName, data, reply)) {
        return error;
    }
    std::string uniqueName = unique ? ftp::detail::parseUniqueName(reply.text) : "";
    ftp::detail::ProgressTicker ticker;
    const std::uint32_t error = ftp::detail::sendFromFile(data, fd, transferType == FTP_TYPE_ASCII,
                                                          context.timeouts().dataMs, ticker);
    data.close();
    if (error != 0) {
        return transferError(error);
    }
    if (const std::uint32_t replyError = finishTransfer(context, reply)) {
        return replyError;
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
    ftp::detail::setErrorCode(error);
    return 1;
}

// An operation of one command whose argument must be given, run in the
// connection's current directory.
int simpleOperation(std::string_view host, std::string_view userId, std::string_view password,
                    std::string_view account, std::string_view verb, std::string_view argument) {
    if (argument.empty() || !ftp::detail::isSafeCommandText(argument)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true,
        [&](OperationContext& context) { return simpleCommand(context, verb, argument); });
}

bool validTransferType(int transferType) {
    return transferType == FTP_TYPE_ASCII || transferType == FTP_TYPE_BINARY;
}

} // namespace

int ftpChangeDir(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view directory) {
    if (directory.empty() || !ftp::detail::isSafeCommandText(directory)) {
        return refuse(FTP_ERR_REFUSED);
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
    return simpleOperation(host, userId, password, account, "DELE", fileName);
}

int ftpListToFile(std::string_view host, std::string_view userId, std::string_view password,
                  std::string_view account, std::string_view localFile, std::string_view pattern) {
    if (!ftp::detail::isSafeCommandText(pattern)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            return receiveIntoFile(context, localFile, FTP_TYPE_ASCII, "LIST", pattern);
        });
}

int ftpGet(std::string_view host, std::string_view userId, std::string_view password,
           std::string_view account, std::string_view localPath, std::string_view remoteName,
           std::string_view openMode, int transferType) {
    if (openMode != "w" && openMode != "wb") {
        return refuse(FTP_ERR_LOCAL_FILE);
    }
    if (remoteName.empty() || !ftp::detail::isSafeCommandText(remoteName) ||
        !validTransferType(transferType)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            return receiveIntoFile(context, localPath, transferType, "RETR", remoteName);
        });
}

int ftpPut(std::string_view host, std::string_view userId, std::string_view password,
           std::string_view account, std::string_view localPath, std::string_view remoteName,
           int transferType) {
    if (remoteName.empty() || !ftp::detail::isSafeCommandText(remoteName) ||
        !validTransferType(transferType)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            return sendFile(context, localPath, remoteName, transferType, false);
        });
}

int ftpPutUnique(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, std::string_view localPath, std::string_view remoteName,
                 int transferType) {
    ftp::detail::setLastUniqueName({});
    if (!ftp::detail::isSafeCommandText(remoteName) || !validTransferType(transferType)) {
        return refuse(FTP_ERR_REFUSED);
    }
    return ftp::detail::runOperation(
        host, userId, password, account, true, [&](OperationContext& context) {
            return sendFile(context, localPath, remoteName, transferType, true);
        });
}

int ftpQuote(std::string_view host, std::string_view userId, std::string_view password,
             std::string_view account, std::string_view commandText) {
    // CR or LF would smuggle a second command onto the connection.
    if (commandText.empty() || !ftp::detail::isSafeCommandText(commandText)) {
        return refuse(FTP_ERR_REFUSED);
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
    return simpleOperation(host, userId, password, account, "RMD", directory);
}

int ftpSite(std::string_view host, std::string_view userId, std::string_view password,
            std::string_view account, std::string_view commandText) {
    return simpleOperation(host, userId, password, account, "SITE", commandText);
}
