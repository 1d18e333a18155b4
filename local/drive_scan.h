#pragma once
// LocalTree's fill: the root entry, the volumes and every directory below them,
// built once at start-up on a worker.

#include "local/records.h"
#include "shell/main_window_data.h"

// Worker of UM_REFRESH view code 3. The branches open when the program last
// ended open again.
void scanLocalDrives(MainWindowData* data);

// Where the profile keeps the local tree's open branches, each by its path.
inline constexpr char LocalTreeOpenKey[] = "LocalTreeOpen";

// Adds every subdirectory below `path` under `parent` (in LocalTree as the call
// begins; should it be removed later, the walk leaves it), with the /I rule of the
// start-up options. For a volume the path is its mount point without
// the trailing "/" (empty for "/"); for a directory it is the record's path. On a worker.
void scanDirectoryTree(const char* path, MainWindowData* data, LocalDirRecord* parent);
