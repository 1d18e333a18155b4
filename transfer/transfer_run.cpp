#include "transfer/transfer_run.h"

#include "ftp/ftp_library.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "remote/directory_cache.h"
#include "remote/download.h"
#include "remote/remote_listing.h"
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

#include <filesystem>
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

// Makes the remote directory and those above it that are missing (an item of
// a queued folder goes into a directory that may not exist yet), then enters
// it. 0 or the error of the last change of directory.
int enterOrMakeRemoteDirectory(const FtpLogin& login, const std::string& directory,
                               MainWindowData* data) {
    if (enterRemoteDirectory(login.host, login.userId, login.password, login.account, directory,
                             data) == 0) {
        return 0;
    }
    if (ftpErrorCode() != FTP_ERR_REFUSED) {
        return 1;
    }
    std::string path;
    if (directory.empty() || directory.front() != '/') {
        if (ftpLoginDirectory(login.host, login.userId, login.password, login.account, path) != 0) {
            return 1;
        }
    }
    for (std::size_t start = 0; start < directory.size();) {
        const std::size_t slash = directory.find('/', start);
        const std::size_t end = slash == std::string::npos ? directory.size() : slash;
        if (end > start) {
            path = remoteSubdirectoryPath(path.empty() ? "/" : path,
                                          directory.substr(start, end - start));
            // One that exists already refuses: the change of directory below tells.
            ftpMakeDir(login.host, login.userId, login.password, login.account, path);
        }
        start = end + 1;
    }
    return enterRemoteDirectory(login.host, login.userId, login.password, login.account, directory,
                                data);
}

// A download's local directory, made with those above it when missing.
bool makeLocalDirectory(const std::string& directory) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    return std::filesystem::is_directory(directory, error);
}

void runItem(WorkerScope& scope, MainWindowData* data, const TransferItem& item,
             ExistingFilePolicy& policy) {
    const FtpLogin login{item.Host, item.UserId, item.Password, item.Account};
    scope.setLogHost(login.host);
    scope.begin({});
    const bool upload = item.Direction == TRANSFER_UPLOAD;
    if ((upload ? enterOrMakeRemoteDirectory(login, item.RemoteDirectory, data)
                : enterRemoteDirectory(login.host, login.userId, login.password, login.account,
                                       item.RemoteDirectory, data)) != 0) {
        // Recorded and shown, but no error text: the next item follows at once.
        recordResult(data, item.Sequence, ftpErrorCode());
        scope.fail();
        return;
    }
    const int type = item.Binary != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    TransferOutcome outcome;
    if (upload) {
        scope.show(loadString(STR_UPLOADING) + item.FileName);
        outcome = sendLocalFile(login, localFilePath(item.LocalDirectory, item.FileName),
                                item.RemoteDirectory, item.FileName, type,
                                data->PutUnique.load() != 0, policy);
    } else {
        scope.show(loadString(STR_DOWNLOADING) + item.FileName);
        std::string localPath;
        // The item knows no size: the bar takes the one the library learns.
        if (makeLocalDirectory(item.LocalDirectory)) {
            outcome = fetchRemoteFile(login, item.LocalDirectory, item.FileName, type,
                                      data->GetUnique.load() != 0, 0, policy, localPath);
        } else {
            outcome.error = FTP_ERR_LOCAL_FILE;
        }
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
