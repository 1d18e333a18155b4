#pragma once
// Moving the remote side from one directory to another: into a directory row of
// RemoteFiles, up to the parent, or through a link whose target the listing did
// not tell. The host tree follows: it selects the directory's entry, adding one
// where it lacks it.

#include "shell/main_window_data.h"

#include <string_view>

// Selects the entry of the remote directory `path` of the listed login (one
// below the listed entry when `below`, else one above it) and lists it. The
// tree gets an entry where it has none for that login and path. False, and
// nothing changed, when nothing is listed or the path does not fit an entry.
// Window thread.
bool goToRemoteDirectory(MainWindowData* data, std::string_view path, bool below);

// Enter on a directory row of RemoteFiles (the parent row: the parent).
void openRemoteDirectoryRow(MainWindowData* data);
// Backspace: lists the directory above the listed one.
void goToRemoteParent(MainWindowData* data);
// The tool bar's Refresh: lists the selected local directory and the selected
// host entry's remote directory again, each when there is one.
void refreshBothSides(MainWindowData* data);
// Enter on a link row: enters the link as a directory when the server lets it,
// else downloads it as the file it then is (a link that leads nowhere fails
// there with the server's reason).
void openRemoteLinkRow(MainWindowData* data);
