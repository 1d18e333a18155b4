/*
 * Turns the selected rows of a file list into TransferList items, each with its own copy of the
 * selected host's login and directories. queueFiles hands any selection that holds directories to
 * a folder_queue worker. It reports a missing host, local directory or file selection in the
 * status field. Otherwise it builds one item per file with transferItemFor and numbers it from
 * LastSequence.
 */
#include "transfer/transfer_queue.h"

#include "hostdir/host_lookup.h"
#include "local/records.h"
#include "platform/toolkit.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/text_limit.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "transfer/folder_queue.h"
#include "transfer/transfer_item.h"
#include "transfer/transfer_strings.h"

#include <optional>
#include <string>

namespace {

void queueFiles(MainWindowData* data, platform::Container* files, std::uint8_t direction) {
    // Directories are walked for their files, which takes the server's time.
    if (hasSelectedDirectoryRow(files)) {
        startWorker(direction == TRANSFER_DOWNLOAD ? queueDownloadSelection : queueUploadSelection,
                    data);
        return;
    }
    const HostRecord* host = selectedHostRecord(data->HostTree);
    const std::optional<std::string> directory = selectedLocalDirectory(data);
    if (const std::uint32_t problem = selectionProblem(host != nullptr, directory.has_value(),
                                                       files && hasSelectedFileRow(files))) {
        setStatusText(STATUS_FTP, loadString(problem));
        return;
    }
    std::size_t queued = 0;
    std::size_t tooLong = 0;
    // Non-file rows are skipped and not counted. For example, three files with one name too long
    // for its field give queued 2 and tooLong 1. The status then tells 2 and the list's new total,
    // followed by 1 not queued.
    for (platform::ContainerRecord* record = files->firstSelected(); record;
         record = files->nextSelected(record)) {
        const FileRecord* file = asFileRow(record);
        if (!file) {
            continue;
        }
        if (std::optional<TransferItem> item =
                transferItemFor(*host, *directory, host->remoteDir, file->name, direction)) {
            item->Sequence = ++data->LastSequence;
            platform::ListAdd(data->TransferList, &*item);
            ++queued;
        } else {
            ++tooLong;
        }
    }
    std::string text =
        fillIn(loadString(STR_QUEUED),
               {std::to_string(queued), std::to_string(platform::ListCount(data->TransferList))});
    if (tooLong > 0) {
        text += fillIn(loadString(STR_NOT_QUEUED_TOO_LONG), {std::to_string(tooLong)});
    }
    setStatusText(STATUS_FTP, text);
}

} // namespace

void queueUpload(MainWindowData* data) {
    queueFiles(data, data->LocalFiles, TRANSFER_UPLOAD);
}

void queueDownload(MainWindowData* data) {
    queueFiles(data, data->RemoteFiles, TRANSFER_DOWNLOAD);
}

std::optional<TransferItem> transferItemFor(const HostFields& host,
                                            const std::string& localDirectory,
                                            const std::string& remoteDirectory,
                                            const std::string& name, std::uint8_t direction) {
    TransferItem item;
    // Result, Done, Reply, Selected and Sequence keep their zero defaults; the caller sets
    // Sequence.
    item.Binary = host.transferMode;
    item.Direction = direction;
    // Stops at the first text that does not fit and drops the whole item.
    if (!copyWholeText(host.account, item.Account) || !copyWholeText(name, item.FileName) ||
        !copyWholeText(localDirectory, item.LocalDirectory) ||
        !copyWholeText(remoteDirectory, item.RemoteDirectory) ||
        !copyWholeText(host.hostName, item.Host) || !copyWholeText(host.password, item.Password) ||
        !copyWholeText(host.userId, item.UserId)) {
        return std::nullopt;
    }
    return item;
}
