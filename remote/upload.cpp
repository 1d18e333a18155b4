#include "remote/upload.h"

#include "ftp/ftp_library.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "shell/process_values.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

namespace {

enum class SendKind { Put, PutUnique, PutResume };

void sendAll(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_UPLOADING);
    const CancelWatch cancel;
    const TransferSelection selection = readTransferSelection(data, data->LocalFiles);
    if (const std::uint32_t problem = selectionProblem(selection)) {
        // In the local field: the remote listing that follows writes in this one.
        setStatusText(STATUS_LOCAL, loadString(problem));
        return;
    }
    const HostFields& host = *selection.host;
    scope.setLogHost(host.hostName);
    const int type = host.transferMode != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    ExistingFilePolicy policy(existingFileChoice(data->ExistingFiles.load()), true);
    for (const std::string& name : selection.fileNames) {
        if (data->Closing.load() != 0) {
            return; // the window closes: the rest is not started
        }
        if (cancel.requested()) {
            return; // the user stopped the transfers: the files after stay here
        }
        scope.begin(name);
        const std::string localPath = localFilePath(*selection.localDirectory, name);
        const TransferOutcome outcome =
            sendLocalFile(loginOf(host), localPath, host.remoteDir, name, type,
                          data->PutUnique.load() != 0, policy);
        if (!reportOutcome(scope, outcome)) {
            return;
        }
    }
}

// What becomes of a remote file of the same name: the user's word through
// the policy. Sets the name and the kind of upload; false with the outcome
// when nothing is to be sent.
bool settleRemoteTarget(const FtpLogin& login, std::string_view localPath,
                        std::string_view remoteDirectory, int transferType,
                        ExistingFilePolicy& policy, std::string& name, SendKind& kind,
                        TransferOutcome& outcome) {
    std::uint32_t error = 0;
    const std::optional<FileFacts> remote = remoteFileFacts(login, name, error);
    if (error != 0) {
        outcome.error = error;
        return false;
    }
    // A server that tells nothing of its files gets the upload as asked.
    if (!remote || !remote->exists) {
        return true;
    }
    ExistingTarget target;
    target.direction = TransferDirection::Upload;
    target.directory = std::string(remoteDirectory);
    target.name = name;
    target.source = localFileFacts(std::string(localPath));
    target.target = *remote;
    target.binary = transferType == FTP_TYPE_BINARY;
    const TargetAction action = policy.decide(target, [&](std::string_view other) {
        std::uint32_t otherError = 0;
        const std::optional<FileFacts> facts = remoteFileFacts(login, other, otherError);
        // A name whose state cannot be told is no free one.
        return otherError != 0 ? FileFacts{true, std::nullopt, std::nullopt}
                               : facts.value_or(FileFacts{});
    });
    if (!transfersFile(action, outcome)) {
        return false;
    }
    if (action.kind == TargetAction::Kind::Resume) {
        kind = SendKind::PutResume;
    } else {
        name = action.name;
    }
    return true;
}

} // namespace

TransferOutcome sendLocalFile(const FtpLogin& login, std::string_view localPath,
                              std::string_view remoteDirectory, std::string_view name,
                              int transferType, bool putUnique, ExistingFilePolicy& policy) {
    TransferOutcome outcome;
    std::string remoteName(name);
    SendKind kind = putUnique ? SendKind::PutUnique : SendKind::Put;
    if (kind == SendKind::Put &&
        !settleRemoteTarget(login, localPath, remoteDirectory, transferType, policy, remoteName,
                            kind, outcome)) {
        return outcome;
    }
    // The size the upload reaches is the file's, which the library reads.
    RunningTransfer transfer(TransferDirection::Upload, login.host, name, 0);
    int result = 0;
    switch (kind) {
    case SendKind::Put:
        result = ftpPut(login.host, login.userId, login.password, login.account, localPath,
                        remoteName, transferType);
        break;
    case SendKind::PutUnique:
        result = ftpPutUnique(login.host, login.userId, login.password, login.account, localPath,
                              remoteName, transferType);
        break;
    case SendKind::PutResume:
        result = ftpPutResume(login.host, login.userId, login.password, login.account, localPath,
                              remoteName, transferType);
        break;
    }
    transfer.finished(result == 0);
    outcome.error = result == 0 ? 0 : ftpErrorCode();
    return outcome;
}

void uploadFiles(MainWindowData* data) {
    sendAll(data);
    postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
}

void uploadCommand(MainWindowData* data) {
    startWorker(uploadFiles, data);
}
