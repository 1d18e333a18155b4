/*
 * Copies what the user has picked in the host tree, the local tree and a file list into plain
 * values on the window thread, so that workers can run from those copies. It also checks them and
 * maps the first thing missing to a status-line string id. The read functions each walk their
 * containers inside platform::onWindowThread and return by value. The problem functions take
 * has-flags or the read results and all funnel into the three-flag selectionProblem, whose order
 * (host, then local directory, then files) decides which message wins. The path helpers split and
 * join directory names on '/'.
 */
#include "remote/transfer_selection.h"

#include "hostdir/host_lookup.h"
#include "local/records.h"
#include "platform/window_system.h"
#include "remote/remote_strings.h"
#include "shell/worker.h"

// This does not enter the window thread itself; readTransferSelection and readFolderSelection call
// it from inside their own onWindowThread lambda.
std::optional<std::string> selectedLocalDirectory(MainWindowData* data) {
    const auto* dir = data->LocalTree
                          ? dynamic_cast<const LocalDirRecord*>(data->LocalTree->firstSelected())
                          : nullptr;
    // The tree's root stands for all volumes and is no place to put a file.
    if (!dir || (dir->kind() != LOCAL_DRIVE && dir->kind() != LOCAL_DIRECTORY) ||
        dir->path().empty()) {
        return std::nullopt;
    }
    return dir->path();
}

// Host, directory and files are all read in one window-thread call. A null files container still
// yields host and directory, with empty name and size lists.
TransferSelection readTransferSelection(MainWindowData* data, platform::Container* files) {
    TransferSelection selection;
    platform::onWindowThread([&] {
        if (const HostRecord* entry = selectedHostRecord(data->HostTree)) {
            selection.host = entry->fields();
        }
        selection.localDirectory = selectedLocalDirectory(data);
        if (!files) {
            return;
        }
        for (platform::ContainerRecord* record = files->firstSelected(); record;
             record = files->nextSelected(record)) {
            // Rows that asFileRow rejects are skipped for both vectors, so fileNames and fileSizes
            // grow together and stay index-aligned.
            if (const FileRecord* file = asFileRow(record)) {
                selection.fileNames.push_back(file->name);
                selection.fileSizes.push_back(file->size);
            }
        }
    });
    return selection;
}

// The checks run in the order host, local directory, files, so with nothing selected the result is
// STR_NO_HOST_SELECTED; 0 comes only when all three are true.
std::uint32_t selectionProblem(bool hasHost, bool hasLocalDirectory, bool hasFiles) {
    if (!hasHost) {
        return STR_NO_HOST_SELECTED;
    }
    if (!hasLocalDirectory) {
        return STR_NO_LOCAL_DIRECTORY;
    }
    return hasFiles ? 0 : STR_NO_FILES_SELECTED;
}

std::uint32_t selectionProblem(const TransferSelection& selection) {
    return selectionProblem(selection.host.has_value(), selection.localDirectory.has_value(),
                            !selection.fileNames.empty());
}

// For example, ("/home/a", "x.txt") gives "/home/a/x.txt", and ("/", "x.txt") gives "/x.txt" with
// no doubled slash. An empty directory also gives "/x.txt".
std::string localFilePath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}

// Trailing slashes are dropped but a lone "/" is kept. For example, "/pub/site/" becomes
// "/pub/site", with name "site" and parent "/pub". "/site" gets parent "/", "site" gets an empty
// parent, and "/" or "" give an empty name and so nothing.
std::optional<HostFolder> hostFolderOf(const HostFields& host) {
    std::string path = host.remoteDir;
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        return std::nullopt;
    }
    std::string parent;
    if (slash != std::string::npos) {
        parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
    // The entry is left default here; selectedHostFolder fills it in.
    return HostFolder{host, {}, std::move(parent), std::move(name)};
}

std::optional<HostFolder> selectedHostFolder(MainWindowData* data) {
    std::optional<HostFolder> folder;
    platform::onWindowThread([&] {
        if (HostRecord* entry = selectedHostRecord(data->HostTree)) {
            folder = hostFolderOf(entry->fields());
            // Only a host whose directory names a folder gets its entry recorded; otherwise the
            // result stays empty.
            if (folder) {
                folder->entry = entry;
            }
        }
    });
    return folder;
}

// Unlike selectedLocalDirectory, this refuses a drive. The path is split after leaving the window
// thread, working on the copied string.
std::optional<LocalFolder> selectedLocalFolder(MainWindowData* data) {
    std::optional<std::string> path;
    platform::onWindowThread([&] {
        const auto* dir =
            data->LocalTree ? dynamic_cast<const LocalDirRecord*>(data->LocalTree->firstSelected())
                            : nullptr;
        if (dir && dir->kind() == LOCAL_DIRECTORY) {
            path = dir->path();
        }
    });
    // For example, "/home/a/docs" gives parent "/home/a" and name "docs", and "/docs" gives parent
    // "/". A path with no '/' or one ending in '/' gives nothing.
    const std::size_t slash = path ? path->rfind('/') : std::string::npos;
    if (slash == std::string::npos || slash + 1 == path->size()) {
        return std::nullopt;
    }
    return LocalFolder{slash == 0 ? "/" : path->substr(0, slash), path->substr(slash + 1)};
}

std::optional<HostFields> selectedHostFields(MainWindowData* data) {
    std::optional<HostFields> host;
    platform::onWindowThread([&] {
        if (const HostRecord* entry = selectedHostRecord(data->HostTree)) {
            host = entry->fields();
        }
    });
    return host;
}

// files may be null. The ".." row (isParentRow) does not count, so selecting only it sends
// runSelectionCommand to the files command.
bool hasSelectedDirectoryRow(const platform::Container* files) {
    for (const platform::ContainerRecord* record = files ? files->firstSelected() : nullptr; record;
         record = files->nextSelected(record)) {
        if (const FileRecord* row = asDirectoryRow(record); row && !row->isParentRow()) {
            return true;
        }
    }
    return false;
}

std::optional<FolderSelection> readFolderSelection(MainWindowData* data,
                                                   platform::Container* files) {
    std::optional<FolderSelection> selection;
    platform::onWindowThread([&] {
        const HostRecord* entry = selectedHostRecord(data->HostTree);
        if (!entry || !files) {
            return;
        }
        // localDirectory may be empty here; folderSelectionProblem reports that later rather than
        // this function refusing the selection.
        FolderSelection picked{entry->fields(), selectedLocalDirectory(data), {}};
        for (const platform::ContainerRecord* record = files->firstSelected(); record;
             record = files->nextSelected(record)) {
            // Both file and directory rows are taken, unlike readTransferSelection, but never the
            // parent row.
            const auto* row = dynamic_cast<const FileRecord*>(record);
            if (row && !row->isParentRow()) {
                picked.entries.push_back({row->name, row->directory, row->size, row->link});
            }
        }
        // With no qualifying rows the result stays empty, which folderSelectionProblem reads as
        // "no row".
        if (!picked.entries.empty()) {
            selection = std::move(picked);
        }
    });
    return selection;
}

// With a selection, host and rows are known to exist, so only the local directory can be missing.
// Without one, a fresh host lookup decides between "no host" and "no files".
std::uint32_t folderSelectionProblem(MainWindowData* data,
                                     const std::optional<FolderSelection>& selection) {
    if (selection) {
        return selectionProblem(true, selection->localDirectory.has_value(), true);
    }
    return selectionProblem(selectedHostFields(data).has_value(), true, false);
}

std::uint32_t hostFolderProblem(MainWindowData* data, const std::optional<HostFolder>& folder,
                                bool hasLocalDirectory) {
    if (!folder) {
        // A host whose directory is the server's top names no folder to move.
        return selectedHostFields(data) ? STR_HOST_AT_SERVER_TOP : STR_NO_HOST_SELECTED;
    }
    return selectionProblem(true, hasLocalDirectory, true);
}

// The host is checked first, so a missing host wins over a missing local folder.
std::uint32_t localFolderProblem(const std::optional<LocalFolder>& folder, bool hasHost) {
    if (const std::uint32_t problem = selectionProblem(hasHost, true, true)) {
        return problem;
    }
    return folder ? 0 : STR_NO_LOCAL_FOLDER;
}

// For example, the names "site" and "notes.txt" join to "site, notes.txt"; an empty list gives "".
std::string pickedNames(const std::vector<BatchEntry>& entries) {
    std::string text;
    for (const BatchEntry& entry : entries) {
        text += text.empty() ? "" : ", ";
        text += entry.name;
    }
    return text;
}

// The choice rests on hasSelectedDirectoryRow: batchWorker is handed to startWorker, while
// filesCommand is called directly on this thread.
void runSelectionCommand(MainWindowData* data, const platform::Container* files,
                         void (*batchWorker)(MainWindowData*),
                         void (*filesCommand)(MainWindowData*)) {
    if (hasSelectedDirectoryRow(files)) {
        startWorker(batchWorker, data);
    } else {
        filesCommand(data);
    }
}
