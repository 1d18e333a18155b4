#pragma once
// The direct upload: the files selected in LocalFiles go at once to the host
// entry selected in the host tree.

#include "shell/main_window_data.h"

#include <cstdint>

// Worker: sends each selected file into the connection's current directory (a
// unique name when PutUnique is set); the first failure stops it. Ends by
// listing the remote directory again.
void uploadFiles(MainWindowData* data);

// 0x3EB.
void uploadCommand(MainWindowData* data);
