#pragma once
// Folder transfers in the program: a directory of the host tree goes down into
// the local directory selected in the local tree, a directory of the local
// tree goes up into the remote directory of the selected host entry. The
// batch engine moves them over the connections the Connections setting
// allows; the status line, its bar and the log follow every file, and the
// batch ends with what arrived of how many, and what failed.

#include "hostdir/host_record.h"
#include "remote/batch/batch_request.h"
#include "remote/batch/remote_walk.h"
#include "shell/main_window_data.h"

#include <optional>
#include <string>

class WorkerScope;

// Workers and their commands.
void downloadHostFolder(MainWindowData* data);
void uploadLocalFolder(MainWindowData* data);
void downloadFolderCommand(MainWindowData* data);
void uploadFolderCommand(MainWindowData* data);

// A file list's selection that holds directories goes as one batch, each
// directory with its tree; a selection of files only as before.
void downloadSelection(MainWindowData* data);
void uploadSelection(MainWindowData* data);
void downloadSelectionCommand(MainWindowData* data);
void uploadSelectionCommand(MainWindowData* data);
// "Download and edit": as a download, and the files picked themselves (not
// those inside the picked directories) open in the editor, watched for saves
// to send back.
void downloadAndEditSelection(MainWindowData* data);
void downloadAndEditSelectionCommand(MainWindowData* data);

// Runs a batch on the calling worker as the window follows it, and shows its
// end in the scope's status field and the log. The login, the connections
// and the cancel of the program are filled in when the request lacks them.
// With editHost (a download) the files picked themselves are opened and
// watched as edited copies of that host's files.
BatchReport runFollowedBatch(MainWindowData* data, WorkerScope& scope, BatchRequest request,
                             std::optional<HostFields> editHost = std::nullopt);

// The end of a batch in words: "7 of 8 files; 1 failed", with what was
// skipped and whether the user stopped it.
std::string batchSummary(const BatchReport& report);

// The connections a batch of the program may use: the setting, held to 1..10.
int batchConnections(const MainWindowData* data);

// A batch with the host's login and transfer type, the connections of the
// setting and the unique names of the direction's setting; the directories
// and the entries are the caller's.
BatchRequest programBatch(const MainWindowData* data, const HostFields& host,
                          BatchDirection direction);

// A walk of the host's remote trees for the program: its login, the directory
// cache that follows the shared connection, and a stop by Cancel or by the
// window closing.
RemoteWalkSettings programWalkSettings(MainWindowData* data, const HostFields& host);
