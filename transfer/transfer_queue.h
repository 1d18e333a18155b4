#pragma once
// Queueing transfers for later: the selected files of one file list become
// items of TransferList, each with its own copy of the selected host's login
// and directories. Window thread; no question. Status field 2 tells how many
// were queued, and why none or not all were.

#include "hostdir/host_record.h"
#include "shell/main_window_data.h"
#include "transfer/transfer_item.h"

#include <optional>
#include <string>

// 0x492: the files selected in LocalFiles, as uploads.
void queueUpload(MainWindowData* data);
// 0x493: the files selected in RemoteFiles, as downloads.
void queueDownload(MainWindowData* data);

// The item of one file with the host's login, or nothing when a text does not
// fit its field whole: a cut directory or name would move another file.
std::optional<TransferItem> transferItemFor(const HostFields& host,
                                            const std::string& localDirectory,
                                            const std::string& remoteDirectory,
                                            const std::string& name, std::uint8_t direction);
