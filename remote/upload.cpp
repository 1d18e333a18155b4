#include "remote/upload.h"

#include "ftp/ftp_library.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

namespace {

void sendAll(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_UPLOADING);
    const CancelWatch cancel;
    const TransferSelection selection = readTransferSelection(data, data->LocalFiles);
    if (!selection.host || !selection.localDirectory || selection.fileNames.empty()) {
        return;
    }
    const HostFields& host = *selection.host;
    scope.setLogHost(host.hostName);
    const int type = host.transferMode != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    for (const std::string& name : selection.fileNames) {
        if (data->Closing.load() != 0) {
            return; // the window closes: the rest is not started
        }
        if (cancel.requested()) {
            return; // the user stopped the transfers: the files after stay here
        }
        scope.begin(name);
        const std::string localPath = localFilePath(*selection.localDirectory, name);
        if (const std::uint32_t error =
                sendLocalFile(loginOf(host), localPath, name, type, data->PutUnique.load() != 0)) {
            scope.failFtp(error);
            return;
        }
        scope.succeed();
    }
}

} // namespace

std::uint32_t sendLocalFile(const FtpLogin& login, std::string_view localPath,
                            std::string_view name, int transferType, bool putUnique) {
    // The size the upload reaches is the file's, which the library reads.
    RunningTransfer transfer(TransferDirection::Upload, login.host, name, 0);
    const int result = putUnique ? ftpPutUnique(login.host, login.userId, login.password,
                                                login.account, localPath, name, transferType)
                                 : ftpPut(login.host, login.userId, login.password, login.account,
                                          localPath, name, transferType);
    transfer.finished(result == 0);
    return result == 0 ? 0 : ftpErrorCode();
}

void uploadFiles(MainWindowData* data) {
    sendAll(data);
    postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
}

void uploadCommand(MainWindowData* data) {
    startWorker(uploadFiles, data);
}
