/*
 * Builds the rows of the transfer list dialog from items and gives each cell its value.
 * makeTransferRow copies an item's texts, its result text and its Sequence into a TransferRow.
 * cellValue then answers the container for each column from those copies, so a row does not change
 * when its item does.
 */
#include "transfer/transfer_row.h"

#include "local/columns.h"
#include "remote/transfer_selection.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "transfer/transfer_strings.h"

#include <sys/stat.h>

namespace {

// The present size of an upload's local file; 0 when it is missing or no file.
std::uint64_t localFileSize(const TransferItem& item) {
    const std::string path = localFilePath(item.LocalDirectory, item.FileName);
    struct stat info {};
    // stat follows the path; a directory or any other non-regular file shows size 0, like a
    // missing file.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return 0;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

} // namespace

platform::CellValue TransferRow::cellValue(std::uint32_t field) const {
    switch (field) {
    case TRANSFER_FIELD_ICON:
        return platform::IconId{icon};
    case TRANSFER_FIELD_LOCAL_DIRECTORY:
        return std::string_view(LocalDirectory);
    case TRANSFER_FIELD_HOST:
        return std::string_view(Host);
    case TRANSFER_FIELD_REMOTE_DIRECTORY:
        return std::string_view(RemoteDirectory);
    case TRANSFER_FIELD_FILE_NAME:
        return std::string_view(FileName);
    case TRANSFER_FIELD_SIZE:
        // A download's row carries a text, and that text is shown in place of the number.
        if (!SizeText.empty()) {
            return std::string_view(SizeText);
        }
        return size;
    case TRANSFER_FIELD_RESULT:
        return std::string_view(ResultText);
    default:
        // A column not handled here gets an empty cell.
        return std::monostate{};
    }
}

std::unique_ptr<TransferRow> makeTransferRow(const TransferItem& item) {
    auto row = std::make_unique<TransferRow>();
    row->LocalDirectory = item.LocalDirectory;
    row->RemoteDirectory = item.RemoteDirectory;
    row->FileName = item.FileName;
    row->Host = item.Host;
    row->ResultText = transferResultText(item);
    row->Sequence = item.Sequence;
    if (item.Direction == TRANSFER_UPLOAD) {
        row->size = localFileSize(item);
        row->icon = ICON_UPLOAD;
    } else {
        row->icon = ICON_DOWNLOAD;
        row->SizeText = loadString(STR_SIZE_UNKNOWN); // known only once the server tells it
    }
    return row;
}

std::string transferResultText(const TransferItem& item) {
    // Checks run in a fixed order: success in this session, then an item that never failed, then
    // the server's reply, then the error code's text.
    if (item.Done != 0) {
        return loadString(STR_TRANSFER_DONE);
    }
    if (item.Result == 0) {
        return loadString(STR_NO_ERROR);
    }
    if (item.Reply[0] != '\0') {
        return item.Reply;
    }
    const std::uint32_t stringId = ftpErrorStringId(item.Result);
    return stringId != 0 ? loadString(stringId) : std::string();
}
