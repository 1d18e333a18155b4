#include "transfer/transfer_queue.h"

#include "hostdir/host_lookup.h"
#include "local/records.h"
#include "platform/toolkit.h"
#include "remote/transfer_selection.h"
#include "shell/text_limit.h"
#include "transfer/transfer_item.h"

#include <optional>
#include <string>

namespace {

// The item of one file, or nothing when a text does not fit its field whole: a
// cut directory or name would send another file.
std::optional<TransferItem> itemFor(const HostRecord& host, const std::string& directory,
                                    const std::string& name, std::uint8_t direction) {
    TransferItem item;
    item.Binary = host.transferMode;
    item.Direction = direction;
    if (!copyWholeText(host.account, item.Account) || !copyWholeText(name, item.FileName) ||
        !copyWholeText(directory, item.LocalDirectory) ||
        !copyWholeText(host.remoteDir, item.RemoteDirectory) ||
        !copyWholeText(host.hostName, item.Host) || !copyWholeText(host.password, item.Password) ||
        !copyWholeText(host.userId, item.UserId)) {
        return std::nullopt;
    }
    return item;
}

void queueFiles(MainWindowData* data, platform::Container* files, std::uint8_t direction) {
    const HostRecord* host = selectedHostRecord(data->HostTree);
    const std::optional<std::string> directory = selectedLocalDirectory(data);
    if (!host || !directory || !files || !hasSelectedFileRow(files)) {
        return;
    }
    for (platform::ContainerRecord* record = files->firstSelected(); record;
         record = files->nextSelected(record)) {
        const FileRecord* file = asFileRow(record);
        if (!file) {
            continue;
        }
        if (std::optional<TransferItem> item = itemFor(*host, *directory, file->name, direction)) {
            item->Sequence = ++data->LastSequence;
            platform::ListAdd(data->TransferList, &*item);
        }
    }
}

} // namespace

void queueUpload(MainWindowData* data) {
    queueFiles(data, data->LocalFiles, TRANSFER_UPLOAD);
}

void queueDownload(MainWindowData* data) {
    queueFiles(data, data->RemoteFiles, TRANSFER_DOWNLOAD);
}
