#pragma once
// The transfer list file "QORFTPM.ASC" in the current directory: one line per
// queued transfer, ten ";"-separated fields, read at start-up and written at close.

#include "shell/main_window_data.h"
#include "transfer/transfer_item.h"

#include <optional>
#include <string>
#include <string_view>

inline constexpr char TRANSFER_FILE_NAME[] = "QORFTPM.ASC";

// The line of an item, ending with LF (password in its protected form).
std::string formatTransferLine(const TransferItem& item);

// The item of a line, or nothing when the line is skipped: it starts with a blank,
// is six characters or shorter with its line break, or does not hold all ten
// fields (never are fields of another line taken over).
std::optional<TransferItem> parseTransferLine(std::string_view line);

// Appends every item of the file to TransferList with the next sequence numbers;
// a missing file leaves the list empty.
void readTransferList(MainWindowData* data);

// Replaces the file with the list's items; false (old file untouched) when it
// cannot be written.
bool writeTransferList(MainWindowData* data);
