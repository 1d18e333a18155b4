#pragma once
// Keeps a directory's record in LocalTree in step with the disk: what was made
// since the start-up scan joins the tree, what went leaves it.

#include "platform/container.h"
#include "shell/main_window_data.h"

#include <string>

// Reads the directory again and brings its record's children in line: a
// subdirectory made since joins (with everything below it, as the scan takes
// it), a child whose directory went leaves with its subtree. The record may go
// meanwhile; nothing happens to it then. Runs on a worker.
void refreshTreeChildren(MainWindowData* data, platform::RecordRef record, const std::string& path);

// The user opened a directory of LocalTree: it is read again on a worker.
// Window thread.
void refreshExpandedDirectory(MainWindowData* data, platform::ContainerRecord* record);
