#pragma once
// Opening files in the user's editor: the program named by QORFTP_EDITOR when
// it is set, else the desktop's default handler (xdg-open). The editor is started
// directly with the path as its one argument; no shell ever sees the path.

#include "shell/main_window_data.h"

#include <string>

// Starts the editor on the file and returns at once; a failure to start it is
// not reported.
void openInEditor(const std::string& path);

// 0x4B2: opens every selected file of LocalFiles, in its directory selected in
// LocalTree, in the editor. Window thread; no transfer, no question.
void editLocalFiles(MainWindowData* data);
