#pragma once
// Opening files in the user's editor (remote/editor_choice.h tells which). The
// editor is started directly with the path as one argument; no shell ever sees
// the path.

#include "shell/main_window_data.h"

#include <string>

// Starts the editor on the file and returns at once; the status field says which
// editor was started, or that it could not be.
void openInEditor(const std::string& path, int statusField);

// 0x4B2: opens every selected file of LocalFiles, in its directory selected in
// LocalTree, in the editor. Window thread; no transfer, no question.
void editLocalFiles(MainWindowData* data);
