#include "transfer/transfer_run.h"

#include "ftp/ftp_library.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "remote/directory_cache.h"
#include "remote/download.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "remote/upload.h"
#include "shell/process_values.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "transfer/transfer_item.h"
#include "transfer/transfer_strings.h"

#include <string>
#include <vector>

namespace {

// The keys of the marked items, in list order. Taken on the window thread,
// where items are added and removed, so the count and the items agree.
std::vector<std::uint32_t> markedItems(MainWindowData* data) {
    std::vector<std::uint32_t> sequences;
    platform::onWindowThread([&] {
        const std::uint32_t count = platform::ListCount(data->TransferList);
        TransferItem item;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (platform::ListGet(data->TransferList, platform::ListSelector::byIndex(i), &item) &&
                item.Selected != 0) {
                sequences.push_back(item.Sequence);
            }
        }
    });
    return sequences;
}

// Only the result goes back, by key: the dialog may have marked the item anew
// meanwhile, and an item removed meanwhile takes nothing.
void recordResult(MainWindowData* data, std::uint32_t sequence, std::uint32_t result) {
    platform::ListUpdate(
        data->TransferList, platform::ListSelector::byKey(sequence),
        [result](void* item) { static_cast<TransferItem*>(item)->Result = result; });
}

void runItem(WorkerScope& scope, MainWindowData* data, const TransferItem& item) {
    const FtpLogin login{item.Host, item.UserId, item.Password, item.Account};
    scope.setLogHost(login.host);
    scope.begin({});
    if (enterRemoteDirectory(login.host, login.userId, login.password, login.account,
                             item.RemoteDirectory, data) != 0) {
        // Recorded and shown, but no error text: the next item follows at once.
        recordResult(data, item.Sequence, ftpErrorCode());
        scope.fail();
        return;
    }
    const int type = item.Binary != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    std::uint32_t error = 0;
    if (item.Direction == TRANSFER_UPLOAD) {
        scope.show(loadString(STR_UPLOADING) + item.FileName);
        error = sendLocalFile(login, localFilePath(item.LocalDirectory, item.FileName),
                              item.FileName, type, data->PutUnique.load() != 0);
    } else {
        scope.show(loadString(STR_DOWNLOADING) + item.FileName);
        std::string localPath;
        // The item knows no size: the bar takes the one the library learns.
        error = fetchRemoteFile(login, item.LocalDirectory, item.FileName, type,
                                data->GetUnique.load() != 0, 0, localPath);
    }
    if (error != 0) {
        recordResult(data, item.Sequence, error);
        scope.failFtp(error);
        return;
    }
    scope.succeed(); // a success leaves the item's old result as it was
}

} // namespace

void runTransferList(MainWindowData* data) {
    const CancelWatch cancel;
    {
        WorkerScope scope(data, STATUS_FTP, STR_TRANSFER_ITEM);
        for (const std::uint32_t sequence : markedItems(data)) {
            // Once the window closes or the user stops the transfers, no further
            // one starts: the item that ran when Cancel came has its result already.
            if (data->Closing.load() != 0 || cancel.requested()) {
                break;
            }
            TransferItem item;
            if (platform::ListGet(data->TransferList, platform::ListSelector::byKey(sequence),
                                  &item)) {
                runItem(scope, data, item);
            }
        }
    }
    // A user who stopped the run is at the window: it stays open.
    if (data->AutomaticLogoff.load() != 0 && data->Closing.load() == 0 && !cancel.requested()) {
        // The normal close: log off, save the settings, the host and transfer files.
        postToClient(platform::WM_CLOSE);
    }
}
