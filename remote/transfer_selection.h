#pragma once
// What a transfer works on, copied on the window thread when it starts: the
// selected host entry, the selected local directory and the names of the
// selected files. The worker then runs from these copies while the user goes on
// changing the panes.

#include "hostdir/host_record.h"
#include "remote/batch/batch_request.h"
#include "shell/main_window_data.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TransferSelection {
    std::optional<HostFields> host;
    std::optional<std::string> localDirectory; // a volume or a directory, never the tree's root
    std::vector<std::string> fileNames;        // in container order
    std::vector<std::uint64_t> fileSizes;      // beside fileNames: the sizes the list shows
};

// A directory of the host tree as a folder: the selected entry's login and
// remote directory, split into the directory it is in and its name.
struct HostFolder {
    HostFields host;
    platform::RecordRef entry;
    std::string parent; // "" for a name below the login's directory
    std::string name;
};

// The host's remote directory as a folder; nothing when it names none ("/"
// or empty). The entry stays empty.
std::optional<HostFolder> hostFolderOf(const HostFields& host);

// The selected host entry as a folder, from any thread; nothing when no entry
// is selected or its directory names no folder.
std::optional<HostFolder> selectedHostFolder(MainWindowData* data);

// A directory of the local tree as a folder: the directory it is in, its name.
struct LocalFolder {
    std::string parent;
    std::string name;
};

// The directory selected in the local tree, from any thread; nothing when
// none is, or a volume is (a volume is no folder to send).
std::optional<LocalFolder> selectedLocalFolder(MainWindowData* data);

// The fields of the selected host entry, from any thread.
std::optional<HostFields> selectedHostFields(MainWindowData* data);

// From any thread. `files` is the container whose selected records are taken.
TransferSelection readTransferSelection(MainWindowData* data, platform::Container* files);

// Why files cannot be transferred with this selection, as a string id (no
// host, no local directory, no file); 0 when they can.
std::uint32_t selectionProblem(bool hasHost, bool hasLocalDirectory, bool hasFiles);
std::uint32_t selectionProblem(const TransferSelection& selection);

// The selected local directory's path, on the window thread.
std::optional<std::string> selectedLocalDirectory(MainWindowData* data);

// The local path of a file: the directory, "/" unless it ends with one, the name.
std::string localFilePath(std::string_view directory, std::string_view name);

// A selection of one file list that holds directories: it goes as a batch,
// each directory with its whole tree.
struct FolderSelection {
    HostFields host;
    std::optional<std::string> localDirectory;
    std::vector<BatchEntry> entries; // the selected rows in container order, ".." never
};

// From any thread; nothing without a host entry or a selected row.
std::optional<FolderSelection> readFolderSelection(MainWindowData* data,
                                                   platform::Container* files);

// Why a selection read by readFolderSelection cannot be moved or queued (a
// string id for the status line: no host, no local directory, no row), 0 when
// it can. From any thread.
std::uint32_t folderSelectionProblem(MainWindowData* data,
                                     const std::optional<FolderSelection>& selection);

// Why Download folder (or Queue folder download) cannot start with this host
// folder and local directory, 0 when it can; and why Upload folder cannot with
// this local folder and host. String ids for the status line.
std::uint32_t hostFolderProblem(MainWindowData* data, const std::optional<HostFolder>& folder,
                                bool hasLocalDirectory);
std::uint32_t localFolderProblem(const std::optional<LocalFolder>& folder, bool hasHost);

// True when a directory row other than the way up is selected. Window thread.
bool hasSelectedDirectoryRow(const platform::Container* files);

// "site, notes.txt": the names picked, for the status line and the log.
std::string pickedNames(const std::vector<BatchEntry>& entries);

// A command on a file list's selection, on the window thread: one that holds
// directories starts the batch worker, one of files only the files' command.
void runSelectionCommand(MainWindowData* data, const platform::Container* files,
                         void (*batchWorker)(MainWindowData*),
                         void (*filesCommand)(MainWindowData*));
