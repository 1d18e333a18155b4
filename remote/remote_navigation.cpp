#include "remote/remote_navigation.h"

#include "hostdir/host_lookup.h"
#include "local/records.h"
#include "platform/window_system.h"
#include "remote/directory_cache.h"
#include "remote/ftp_login.h"
#include "remote/remote_listing.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/directory_path.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <optional>
#include <string>

namespace {

// The first entry (depth first, in pre-order) of the login with that remote directory.
HostRecord* findDirectoryEntry(platform::Container* tree, platform::ContainerRecord* parent,
                               const HostFields& login, std::string_view path) {
    for (platform::ContainerRecord* child = tree->firstChild(parent); child;
         child = tree->nextRecord(child)) {
        HostRecord* entry = asHostRecord(child);
        if (entry && entry->kind == HOST_ENTRY && entry->remoteDir == path &&
            sameLogin(*entry, login)) {
            return entry;
        }
        if (HostRecord* found = findDirectoryEntry(tree, child, login, path)) {
            return found;
        }
    }
    return nullptr;
}

// The name an entry of a directory shows: its last part ("/" for the top).
std::string directoryName(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.empty() ? std::string(path) : std::string(name);
}

// The listed directory, while RemoteFiles still shows it.
const ListedRemoteDirectory* listed() {
    const std::optional<ListedRemoteDirectory>& directory = listedRemoteDirectory();
    return directory ? &*directory : nullptr;
}

// The link the user opened and the listed directory it stands in, taken on the
// window thread when the worker starts.
struct OpenedLink {
    HostFields fields;
    std::string path;
};

void enterRemoteLink(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_OPENING_REMOTE_LINK);
    std::optional<OpenedLink> link;
    platform::onWindowThread([&] {
        const FileRecord* row = asFileRow(data->RemoteFiles->firstSelected());
        if (const ListedRemoteDirectory* directory = listed(); directory && row && row->link) {
            link = OpenedLink{directory->fields, childPath(directory->fields.remoteDir, row->name)};
            scope.begin(row->name);
        }
    });
    if (!link) {
        return;
    }
    const FtpLogin login = loginOf(link->fields);
    if (enterRemoteDirectory(login.host, login.userId, login.password, login.account, link->path,
                             data) == 0) {
        bool entered = false;
        platform::onWindowThread([&] {
            // Only while the list still shows the directory the link stands in.
            const ListedRemoteDirectory* directory = listed();
            entered = directory && directory->fields == link->fields &&
                      goToRemoteDirectory(data, link->path, true);
        });
        if (entered) {
            scope.succeed();
        }
        return;
    }
    // The server would not enter it: a link to a file, or one that leads nowhere,
    // which the download then reports with the server's reason.
    postToClient(platform::WM_COMMAND, CMD_DOWNLOAD, 0);
}

} // namespace

bool goToRemoteDirectory(MainWindowData* data, std::string_view path, bool below) {
    const ListedRemoteDirectory* directory = listed();
    if (!directory || path.size() > HostTextLimit) {
        return false;
    }
    platform::Container* tree = data->HostTree;
    HostRecord* target = findDirectoryEntry(tree, nullptr, directory->fields, path);
    if (!target) {
        platform::ContainerRecord* listedEntry = tree->resolve(directory->entry);
        if (!listedEntry) {
            return false; // the entry went since it was listed
        }
        // Above a top-level entry there is only the top level.
        platform::ContainerRecord* parent = below ? listedEntry : listedEntry->parentRecord();
        auto record = std::make_unique<HostRecord>();
        static_cast<HostFields&>(*record) = directory->fields;
        record->kind = HOST_ENTRY;
        record->autoAdded = 1;
        record->name = directoryName(path);
        record->remoteDir = std::string(path);
        target = static_cast<HostRecord*>(tree->insertRecord(std::move(record), parent, true));
        if (!target) {
            return false;
        }
    }
    for (platform::ContainerRecord* above = target->parentRecord(); above;
         above = above->parentRecord()) {
        tree->expandTree(above);
    }
    tree->setSelected(target, true);
    postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
    return true;
}

void openRemoteDirectoryRow(MainWindowData* data) {
    const FileRecord* row = asDirectoryRow(data->RemoteFiles->firstSelected());
    const ListedRemoteDirectory* directory = listed();
    if (!row || !directory) {
        return;
    }
    if (row->isParentRow()) {
        goToRemoteParent(data);
        return;
    }
    goToRemoteDirectory(data, childPath(directory->fields.remoteDir, row->name), true);
}

void goToRemoteParent(MainWindowData* data) {
    const ListedRemoteDirectory* directory = listed();
    if (!directory) {
        return;
    }
    if (const std::string parent = parentDirectory(directory->fields.remoteDir); !parent.empty()) {
        goToRemoteDirectory(data, parent, false);
    }
}

void refreshBothSides(MainWindowData* data) {
    if (data->LocalTree->firstSelected()) {
        postToClient(UM_REFRESH, VIEW_LOCAL_FILES);
    }
    if (const HostRecord* entry = selectedHostRecord(data->HostTree);
        entry && entry->kind == HOST_ENTRY) {
        postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
    }
}

void openRemoteLinkRow(MainWindowData* data) {
    if (const FileRecord* row = asFileRow(data->RemoteFiles->firstSelected()); row && row->link) {
        startWorker(enterRemoteLink, data);
    }
}
