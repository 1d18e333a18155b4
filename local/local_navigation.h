#pragma once
// Moving the local side from one directory to another: into a directory row of
// LocalFiles, up to the parent, or to any directory (a host's local directory).
// The local tree follows: it selects the directory, adding the records it lacks.
// Window thread.

#include "local/records.h"
#include "shell/main_window_data.h"

#include <string>
#include <string_view>

// The tree's record of the directory at `path` (an absolute path; a trailing "/"
// and "." or ".." parts are taken as the file system takes them), with every
// record above it expanded. Where the tree lacks it (a hidden directory, one made
// since the scan, one reached through a link, a volume the start-up options left
// out) the missing records are added. nullptr when the path is not absolute, is
// too long for a record, or no volume holds it. It does not look at the disk.
LocalDirRecord* showLocalDirectory(platform::Container* tree, std::string_view path);

// Selects the directory in the tree and lists it. False, and nothing changed,
// when the path does not lead to a directory that the tree can show.
bool goToLocalDirectory(MainWindowData* data, std::string_view path);

// The absolute path of the directory LocalFiles lists (LocalTitle; its empty
// path stands for the current directory of the process).
std::string listedLocalDirectory(const MainWindowData* data);

// Enter on a directory row of LocalFiles: lists that directory (the parent row:
// the parent).
void openLocalDirectoryRow(MainWindowData* data);
// Backspace: lists the directory above the listed one.
void goToLocalParent(MainWindowData* data);
