#pragma once
// Queueing transfers for later: the selected files of one file list become
// items of TransferList, each with its own copy of the selected host's login
// and directories. Window thread; no question. Status field 2 tells how many
// were queued, and why none or not all were.

#include "shell/main_window_data.h"

// 0x492: the files selected in LocalFiles, as uploads.
void queueUpload(MainWindowData* data);
// 0x493: the files selected in RemoteFiles, as downloads.
void queueDownload(MainWindowData* data);
