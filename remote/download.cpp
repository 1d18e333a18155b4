#include "remote/download.h"

#include "ftp/ftp_library.h"
#include "remote/editor.h"
#include "remote/listing_parser.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

bool canBeOpened(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

void fetchAll(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_DOWNLOADING);
    const CancelWatch cancel;
    const TransferSelection selection = readTransferSelection(data, data->RemoteFiles);
    if (!selection.host || !selection.localDirectory || selection.fileNames.empty()) {
        return;
    }
    const HostFields& host = *selection.host;
    scope.setLogHost(host.hostName);
    const int type = host.transferMode != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    for (std::size_t i = 0; i < selection.fileNames.size(); ++i) {
        const std::string& name = selection.fileNames[i];
        if (data->Closing.load() != 0) {
            return; // the window closes: the rest is not started
        }
        if (cancel.requested()) {
            return; // the user stopped the transfers: the files after stay on the server
        }
        scope.begin(name);
        std::string localPath;
        if (const std::uint32_t error =
                fetchRemoteFile(loginOf(host), *selection.localDirectory, name, type,
                                data->GetUnique.load() != 0, selection.fileSizes[i], localPath)) {
            scope.failFtp(error);
            return;
        }
        scope.succeed();
        if (data->EditAfterDownload.load() != 0) {
            // After the download's own word in the FTP field.
            openInEditor(localPath, STATUS_FTP);
        }
    }
}

} // namespace

std::optional<std::string> createUniqueFile(std::string_view directory, std::string_view name) {
    // The extension stays, so that the editor or the desktop still knows the kind.
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot > 0;
    const std::string_view stem = hasExtension ? name.substr(0, dot) : name;
    const std::string_view extension = hasExtension ? name.substr(dot) : std::string_view();
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string unique(stem);
        unique += '-';
        for (int i = 0; i < 6; ++i) {
            unique += Letters[pick(generator)];
        }
        unique += extension;
        const std::string path = localFilePath(directory, unique);
        // Created exclusively like mkstemp, but with the mode any new file of the
        // program gets (0666 less the umask): the download keeps the placeholder's
        // mode, and an ordinary download gets no other.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return std::nullopt;
}

std::uint32_t fetchRemoteFile(const FtpLogin& login, std::string_view directory,
                              std::string_view name, int transferType, bool getUnique,
                              std::uint64_t expectedBytes, std::string& localPath) {
    // A name from the server never becomes a path elsewhere than in the directory.
    if (!isAcceptableRemoteName(name)) {
        return FTP_ERR_LOCAL_FILE;
    }
    localPath = localFilePath(directory, name);
    bool placeholder = false;
    if (getUnique && canBeOpened(localPath)) {
        const auto unique = createUniqueFile(directory, name);
        if (!unique) {
            return FTP_ERR_LOCAL_FILE;
        }
        localPath = *unique;
        placeholder = true;
    }
    RunningTransfer transfer(TransferDirection::Download, login.host, name, expectedBytes);
    const int result = ftpGet(login.host, login.userId, login.password, login.account, localPath,
                              name, "w", transferType);
    transfer.finished(result == 0);
    if (result != 0) {
        const std::uint32_t error = ftpErrorCode();
        if (placeholder) {
            ::unlink(localPath.c_str());      // the empty file only held the name
            ftpDiscardPartialFile(localPath); // and a made-up name is never asked for again
        }
        return error;
    }
    return 0;
}

void downloadFiles(MainWindowData* data) {
    fetchAll(data);
    data->EditAfterDownload = 0;
    postToClient(UM_REFRESH, VIEW_LOCAL_FILES);
}

void downloadCommand(MainWindowData* data) {
    startWorker(downloadFiles, data);
}

void downloadAndEditCommand(MainWindowData* data) {
    data->EditAfterDownload = 1;
    startWorker(downloadFiles, data);
}
