#include "remote/upload.h"

#include "ftp/ftp_library.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

namespace {

void sendAll(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_UPLOADING);
    const TransferSelection selection = readTransferSelection(data, data->LocalFiles);
    if (!selection.host || !selection.localDirectory || selection.fileNames.empty()) {
        return;
    }
    const HostFields& host = *selection.host;
    const int type = host.transferMode != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    for (const std::string& name : selection.fileNames) {
        if (data->Closing.load() != 0) {
            return; // the window closes: the rest is not started
        }
        scope.begin(name);
        const std::string localPath = localFilePath(*selection.localDirectory, name);
        const int result = data->PutUnique.load() != 0
                               ? ftpPutUnique(host.hostName, host.userId, host.password,
                                              host.account, localPath, name, type)
                               : ftpPut(host.hostName, host.userId, host.password, host.account,
                                        localPath, name, type);
        if (result != 0) {
            scope.failFtp(ftpErrorCode());
            return;
        }
        scope.succeed();
    }
}

} // namespace

void uploadFiles(MainWindowData* data) {
    sendAll(data);
    postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
}

void uploadCommand(MainWindowData* data) {
    startWorker(uploadFiles, data);
}
