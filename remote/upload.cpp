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
    const int result = putUnique ? ftpPutUnique(login.host, login.userId, login.password,
                                                login.account, localPath, name, transferType)
                                 : ftpPut(login.host, login.userId, login.password, login.account,
                                          localPath, name, transferType);
    return result == 0 ? 0 : ftpErrorCode();
}

void uploadFiles(MainWindowData* data) {
    sendAll(data);
    postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
}

void uploadCommand(MainWindowData* data) {
    startWorker(uploadFiles, data);
}
