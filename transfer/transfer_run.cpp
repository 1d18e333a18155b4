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
#include "shell/text_limit.h"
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
// meanwhile, and an item removed meanwhile takes nothing. A failure keeps the
// server's reply line for the dialog (read right after the failed call).
void recordResult(MainWindowData* data, std::uint32_t sequence, std::uint32_t result) {
    const std::string reply = result != 0 ? ftpLastReply() : std::string();
    platform::ListUpdate(data->TransferList, platform::ListSelector::byKey(sequence),
                         [result, &reply](void* stored) {
                             auto* item = static_cast<TransferItem*>(stored);
                             // A success leaves the result of an earlier failure as it was.
                             if (result != 0) {
                                 item->Result = result;
                             }
                             item->Done = result == 0 ? 1 : 0;
                             copyWholeText(limitText(reply), item->Reply);
                         });
}

void runItem(WorkerScope& scope, MainWindowData* data, const TransferItem& item,
             ExistingFilePolicy& policy) {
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
    TransferOutcome outcome;
    if (item.Direction == TRANSFER_UPLOAD) {
        scope.show(loadString(STR_UPLOADING) + item.FileName);
        outcome = sendLocalFile(login, localFilePath(item.LocalDirectory, item.FileName),
                                item.RemoteDirectory, item.FileName, type,
                                data->PutUnique.load() != 0, policy);
    } else {
        scope.show(loadString(STR_DOWNLOADING) + item.FileName);
        std::string localPath;
        // The item knows no size: the bar takes the one the library learns.
        outcome = fetchRemoteFile(login, item.LocalDirectory, item.FileName, type,
                                  data->GetUnique.load() != 0, 0, policy, localPath);
    }
    if (outcome.error != 0 || !outcome.skipped) {
        recordResult(data, item.Sequence, outcome.error);
    }
    reportOutcome(scope, outcome);
}

} // namespace

void runTransferList(MainWindowData* data) {
    const CancelWatch cancel;
    {
        WorkerScope scope(data, STATUS_FTP, STR_TRANSFER_ITEM);
        // Nobody may be watching the run: a file that exists is never asked
        // about, and where the user would be asked both files stay.
        ExistingFilePolicy policy(existingFileChoice(data->ExistingFiles.load()), false);
        for (const std::uint32_t sequence : markedItems(data)) {
            // Once the window closes or the user stops the transfers, no further
            // one starts: the item that ran when Cancel came has its result already.
            if (data->Closing.load() != 0 || cancel.requested()) {
                break;
            }
            TransferItem item;
            if (platform::ListGet(data->TransferList, platform::ListSelector::byKey(sequence),
                                  &item)) {
                runItem(scope, data, item, policy);
            }
        }
    }
    // A user who stopped the run is at the window: it stays open.
    if (data->AutomaticLogoff.load() != 0 && data->Closing.load() == 0 && !cancel.requested()) {
        // The normal close: log off, save the settings, the host and transfer
        // files. Unasked: the user chose it, and may not be there.
        postToClient(platform::WM_CLOSE, CLOSE_UNASKED);
    }
}
