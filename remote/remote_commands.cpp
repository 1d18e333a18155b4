#include "remote/remote_commands.h"

#include "ftp/ftp_library.h"
#include "hostdir/host_lookup.h"
#include "hostdir/host_record.h"
#include "local/records.h"
#include "platform/window_system.h"
#include "remote/ftp_login.h"
#include "remote/remote_strings.h"
#include "remote/remote_tree_delete.h"
#include "remote/transfer_selection.h"
#include "shell/confirm.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <optional>
#include <string>
#include <vector>

namespace {

struct TakenFile {
    platform::RecordRef record;
    std::string name;
};

// The record of a deleted file leaves the list when it is still there (a
// listing that ran meanwhile has freed it and shows the server's new state).
void removeDeletedFile(MainWindowData* data, const TakenFile& file) {
    platform::onWindowThread([&] {
        if (platform::ContainerRecord* record = data->RemoteFiles->resolve(file.record)) {
            data->RemoteFiles->removeRecord(record);
        }
    });
}

// Takes a removed directory out of the host tree; every other entry stays as it
// is, unsaved changes included (reloading the host files would lose them). An
// entry the listing added goes with everything below it. A host profile is the
// user's own entry and stays, since the files keep it; only the entries the
// listing added below it go, as they named places inside the removed directory.
void takeRemovedDirectoryOut(platform::Container* tree, HostRecord* entry) {
    if (entry->autoAdded != 0) {
        tree->removeRecord(entry);
        return;
    }
    platform::ContainerRecord* child = tree->firstChild(entry);
    while (child) {
        platform::ContainerRecord* next = tree->nextRecord(child);
        if (const HostRecord* below = asHostRecord(child); below && below->autoAdded != 0) {
            tree->removeRecord(child);
        }
        child = next;
    }
}

} // namespace

void deleteRemoteFilesCommand(MainWindowData* data) {
    if (!selectedHostRecord(data->HostTree) || !hasSelectedFileRow(data->RemoteFiles)) {
        return;
    }
    if (!confirmed(data, processValues().ClientWindow, STR_CONFIRM_DELETE_REMOTE_FILES)) {
        return;
    }
    startWorker(deleteRemoteFiles, data);
}

void deleteRemoteFiles(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_DELETING_REMOTE_FILE);
    std::optional<HostFields> host;
    std::vector<TakenFile> files;
    platform::onWindowThread([&] {
        if (const HostRecord* entry = selectedHostRecord(data->HostTree)) {
            host = entry->fields();
        }
        for (platform::ContainerRecord* record : data->RemoteFiles->selectedRecords()) {
            if (const FileRecord* file = asFileRow(record)) {
                files.push_back({record, file->name});
            }
        }
    });
    if (!host) {
        return;
    }
    const FtpLogin login = loginOf(*host);
    scope.setLogHost(login.host);
    for (const TakenFile& file : files) {
        scope.begin(file.name);
        if (ftpDeleteFile(login.host, login.userId, login.password, login.account, file.name) !=
            0) {
            scope.failFtp(ftpErrorCode());
            return;
        }
        scope.succeed();
        removeDeletedFile(data, file);
    }
}

void removeRemoteDirectoryCommand(MainWindowData* data) {
    // The worker asks, once it knows what the directory holds.
    if (selectedHostRecord(data->HostTree)) {
        startWorker(removeRemoteDirectory, data);
    }
}

void removeRemoteDirectory(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_REMOVING_REMOTE_DIRECTORY);
    std::optional<HostFields> fields;
    platform::RecordRef entry;
    platform::onWindowThread([&] {
        if (HostRecord* selected = selectedHostRecord(data->HostTree)) {
            fields = selected->fields();
            entry = selected;
        }
    });
    if (!fields) {
        return;
    }
    scope.begin({});
    const FtpLogin login = loginOf(*fields);
    scope.setLogHost(login.host);
    // A directory that still holds something goes with all of it, deepest
    // first, once the user has seen how much that is.
    if (const std::optional<HostFolder> folder = hostFolderOf(*fields)) {
        if (deleteRemoteTrees(data, scope, *fields, folder->parent, {{folder->name, true}}) !=
            TreeDeleteResult::Deleted) {
            return;
        }
        scope.begin({}); // the end is told of the removal, not of its last step
    } else {
        bool yes = false;
        platform::onWindowThread([&] {
            yes = confirmedDirectoryDeletion(data, processValues().ClientWindow,
                                             STR_CONFIRM_REMOVE_REMOTE_DIRECTORY, fields->remoteDir,
                                             {});
        });
        if (!yes) {
            return;
        }
        if (ftpRemoveDir(login.host, login.userId, login.password, login.account,
                         fields->remoteDir) != 0) {
            scope.failFtp(ftpErrorCode());
            return;
        }
    }
    platform::onWindowThread([&] {
        if (HostRecord* record = asHostRecord(data->HostTree->resolve(entry))) {
            takeRemovedDirectoryOut(data->HostTree, record);
        }
    });
    scope.succeed();
}
