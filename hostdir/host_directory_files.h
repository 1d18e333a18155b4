#pragma once
// Loading the host tree from its two files and saving it back.

#include "hostdir/host_files.h"
#include "shell/main_window_data.h"

#include <vector>

// Status text of the loader (followed by the success suffix when it is done).
inline constexpr std::uint32_t STR_LOADING_HOST_DIRECTORY = 0x45A;

// Worker of UM_REFRESH view code 4: replaces the whole host tree by the content of
// the two files in the current directory. When they hold no top-level group (a
// first start, or the last one was deleted), the groups that ship in the resource
// module are loaded first.
void loadHostDirectory(MainWindowData* data);

// Where the profile keeps the host tree's open branches.
inline constexpr char HostTreeOpenKey[] = "HostTreeOpen";
// Opens the branches that were open when the program last ended; at the first
// start, the way to the first host, and selects it. Window thread.
void reopenHostTree(MainWindowData* data);

// Inserts the entries read from a file, each as the last child of the entry whose
// id is its parent id, or at the top level when there is none. Runs the container
// work on the window thread in short steps, so the user may work in the tree
// meanwhile. Nothing is drawn but the top-level groups; call invalidate() after.
void insertHostEntries(platform::Container* tree, std::vector<HostFileEntry> entries);

// Writes both files from the tree in the current directory (window thread, at
// close). Both files are replaced together or not at all: false when nothing
// could be saved, and then both old files are untouched.
bool saveHostDirectory(MainWindowData* data);
