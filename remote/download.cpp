#include "remote/download.h"

#include "ftp/ftp_library.h"
#include "remote/edit_back.h"
#include "remote/editor.h"
#include "remote/listing_parser.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "shell/process_values.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace {

void fetchAll(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_DOWNLOADING);
    const CancelWatch cancel;
    const TransferSelection selection = readTransferSelection(data, data->RemoteFiles);
    if (const std::uint32_t problem = selectionProblem(selection)) {
        // Here, not in field 1: the local listing that follows writes there.
        scope.show(loadString(problem));
        return;
    }
    const HostFields& host = *selection.host;
    scope.setLogHost(host.hostName);
    const int type = host.transferMode != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    ExistingFilePolicy policy(existingFileChoice(data->ExistingFiles.load()), true);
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
        const TransferOutcome outcome =
            fetchRemoteFile(loginOf(host), *selection.localDirectory, name, type,
                            data->GetUnique.load() != 0, selection.fileSizes[i], policy, localPath);
        if (!reportOutcome(scope, outcome)) {
            return;
        }
        // The file kept is the one to edit, as much as a fresh one.
        if (data->EditAfterDownload.load() != 0) {
            // Watched before the editor can save it; opened after the download's
            // own word in the FTP field.
            watchEditedCopy(host, name, localPath, false);
            openInEditor(localPath, STATUS_FTP);
        }
    }
}

} // namespace

std::optional<std::string> createUniqueFile(std::string_view directory, std::string_view name) {
    // The extension stays, so that the editor or the desktop still knows the kind.
    const auto [stem, extension] = splitExtension(name);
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

namespace {

// What becomes of a local file of the same name: the user's word through the
// policy. Sets localPath and the open mode; false with the outcome when
// nothing is to be fetched.
bool settleLocalTarget(const FtpLogin& login, std::string_view directory, std::string_view name,
                       int transferType, std::uint64_t expectedBytes, ExistingFilePolicy& policy,
                       std::string& localPath, std::string_view& openMode,
                       TransferOutcome& outcome) {
    ExistingTarget target;
    target.direction = TransferDirection::Download;
    target.directory = std::string(directory);
    target.name = std::string(name);
    target.target = localFileFacts(localPath);
    target.binary = transferType == FTP_TYPE_BINARY;
    std::uint32_t error = 0;
    const std::optional<FileFacts> remote = remoteFileFacts(login, name, error);
    if (error != 0) {
        outcome.error = error;
        return false;
    }
    if (remote && !remote->exists) {
        return true; // nothing to ask about: the download fails with the server's words
    }
    // A server that tells nothing of its file may still send it: the listing's size stands in.
    target.source = remote.value_or(FileFacts{true, std::nullopt, std::nullopt});
    if (!target.source.size && expectedBytes > 0) {
        target.source.size = expectedBytes;
    }
    const TargetAction action = policy.decide(target, [&](std::string_view other) {
        return localFileFacts(localFilePath(directory, other));
    });
    if (!transfersFile(action, outcome)) {
        return false;
    }
    if (action.kind == TargetAction::Kind::Resume) {
        openMode = "a";
    } else {
        localPath = localFilePath(directory, action.name);
    }
    return true;
}

} // namespace

std::uint64_t keptForResuming(const std::string& localPath, bool madeUpName,
                              bool resumedIntoTarget) {
    return madeUpName || resumedIntoTarget ? 0 : ftpPartialFileBytes(localPath);
}

TransferOutcome fetchRemoteFile(const FtpLogin& login, std::string_view directory,
                                std::string_view name, int transferType, bool getUnique,
                                std::uint64_t expectedBytes, ExistingFilePolicy& policy,
                                std::string& localPath) {
    TransferOutcome outcome;
    // A name from the server never becomes a path elsewhere than in the directory.
    if (!isAcceptableRemoteName(name)) {
        outcome.error = FTP_ERR_LOCAL_FILE;
        return outcome;
    }
    localPath = localFilePath(directory, name);
    std::string_view openMode = "w";
    bool placeholder = false;
    const FileFacts there = localFileFacts(localPath);
    // A directory in the way is no file to ask about: the download fails on it.
    const bool fileThere = there.exists && !there.directory;
    if (there.exists && getUnique) {
        const auto unique = createUniqueFile(directory, name);
        if (!unique) {
            outcome.error = FTP_ERR_LOCAL_FILE;
            return outcome;
        }
        localPath = *unique;
        placeholder = true;
    } else if (fileThere && !settleLocalTarget(login, directory, name, transferType, expectedBytes,
                                               policy, localPath, openMode, outcome)) {
        return outcome;
    }
    RunningTransfer transfer(TransferDirection::Download, login.host, name, expectedBytes);
    const int result = ftpGet(login.host, login.userId, login.password, login.account, localPath,
                              name, openMode, transferType);
    transfer.finished(result == 0,
                      result != 0 ? keptForResuming(localPath, placeholder, openMode == "a") : 0);
    if (result != 0) {
        outcome.error = ftpErrorCode();
        if (placeholder) {
            ::unlink(localPath.c_str());      // the empty file only held the name
            ftpDiscardPartialFile(localPath); // and a made-up name is never asked for again
        }
    }
    return outcome;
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
