// Notifications of the four panes: context menus, drag and drop between the file
// lists and the trees, Enter, double clicks and the command keys, the local
// tree's selection, in-place renaming in the host tree and help. The handler itself only selects
// records, opens menus and answers drag questions; the real work is posted as the same commands the
// menus send.

#include "ui/container_control.h"

#include "hostdir/host_record.h"
#include "local/records.h"
#include "local/tree_sync.h"
#include "platform/backend.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "shell/command_ids.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "ui/client_window.h"

#include <initializer_list>

using namespace platform;

namespace {

// What a notification is about.
struct Event {
    MainWindowData* data;
    WindowHandle client;
    std::uint32_t containerId;
    std::uint16_t code;
    Container* container;
    ContainerRecord* record;
    std::size_t newTextSize;
    ContainerKey key;
};

// The answer of a handled notification, or nothing: default processing answers.
using Answer = std::optional<MsgParam>;

void postCommand(std::uint32_t command) {
    postToClient(WM_COMMAND, command, 0);
}

// The local file list shows what the local tree has selected: a selection the
// user makes there is listed once the selection rests (arrowing through the
// tree starts no listing per step).
void scheduleLocalListing(WindowHandle client) {
    WindowSystem::instance().startTimer(client, LOCAL_LISTING_TIMER_ID, LOCAL_LISTING_DELAY_MS);
}

// Lists the local tree's selection now; a listing still waiting is dropped.
void listLocalSelectionNow(WindowHandle client) {
    WindowSystem::instance().stopTimer(client, LOCAL_LISTING_TIMER_ID);
    postToClient(UM_REFRESH, VIEW_LOCAL_FILES, 0);
}

// A right click on a selected record keeps the selection; on any other record
// the selection becomes that record alone, so that the menu acts on what the
// pointer is on.
void selectForMenu(Container* container, ContainerRecord* record) {
    if (record->isSelected()) {
        return;
    }
    for (ContainerRecord* other : container->selectedRecords()) {
        container->setSelected(other, false);
    }
    container->setSelected(record, true);
}

bool isDriveOrDirectory(const ContainerRecord* record) {
    const auto* dir = dynamic_cast<const LocalDirRecord*>(record);
    return dir && (dir->kind() == LOCAL_DRIVE || dir->kind() == LOCAL_DIRECTORY);
}

bool isHost(const ContainerRecord* record) {
    const auto* host = dynamic_cast<const HostRecord*>(record);
    return host && host->kind == HOST_ENTRY;
}

void popUp(const Event& e, std::uint32_t menuId, std::initializer_list<std::uint32_t> removed,
           std::uint32_t defaultItem) {
    std::unique_ptr<Menu> menu = processValues().ResourceModule->loadMenu(menuId);
    if (!menu) {
        return;
    }
    for (std::uint32_t item : removed) {
        menu->deleteItem(item, true);
    }
    WindowSystem::instance().backend().popupMenu(e.container, std::move(menu), e.client,
                                                 defaultItem);
}

void showContainerHelp(std::uint32_t containerId) {
    if (HelpInstance* help = processValues().HelpInstance) {
        help->displayHelp(containerId);
    }
}

// A drag of a file list's record: the drag is modal, so the source is known to
// every drop target until it ends.
void runDrag(const Event& e) {
    e.data->DragSource = e.containerId;
    e.container->setSelected(e.record, true);
    WindowSystem::instance().backend().runDrag(e.container);
    e.data->DragSource = 0;
}

// What a side takes when the other side's records are dropped on it: the other
// file list's records as files, the other tree's directory as a folder.
struct DropRule {
    std::uint32_t filesFrom;
    std::uint32_t filesCommand;
    std::uint32_t folderFrom;
    std::uint32_t folderCommand;

    bool accepts(std::uint32_t source) const { return source == filesFrom || source == folderFrom; }
};

constexpr DropRule DownloadDrop{ID_REMOTEFILES, CMD_DOWNLOAD, ID_HOSTTREE, CMD_DOWNLOAD_FOLDER};
constexpr DropRule UploadDrop{ID_LOCALFILES, CMD_UPLOAD, ID_LOCALTREE, CMD_UPLOAD_FOLDER};

// CN_DRAGOVER and CN_DROP of a pane that takes a transfer from the other side.
Answer onDrop(const Event& e, const DropRule& rule) {
    const std::uint32_t source = e.data->DragSource;
    if (!rule.accepts(source)) {
        return std::nullopt;
    }
    if (e.code == CN_DRAGOVER) {
        return DOR_DROP_COPY;
    }
    postCommand(source == rule.folderFrom ? rule.folderCommand : rule.filesCommand);
    return std::nullopt;
}

// On a tree only a record that can hold the transfer takes the drop, and it
// becomes the selection: the transfer's target.
Answer onTreeDrop(const Event& e, const DropRule& rule, bool target) {
    if (!target) {
        return std::nullopt;
    }
    if (e.code == CN_DROP && rule.accepts(e.data->DragSource)) {
        e.container->setSelected(e.record, true);
        if (e.containerId == ID_LOCALTREE) {
            listLocalSelectionNow(e.client);
        }
    }
    return onDrop(e, rule);
}

// What a file list's notifications lead to.
struct FileListRole {
    std::uint32_t menuId;
    std::uint32_t defaultItem; // of the menu: also Enter and double-click on a file
    DropRule drop;
    std::uint32_t deleteCommand;
    std::uint32_t selectAllCommand;
    MsgParam view;                 // UM_REFRESH view code that lists the pane again
    std::uint32_t openDirectory;   // Enter and double-click on a directory row
    std::uint32_t parentDirectory; // Backspace
    std::uint32_t openLink;        // Enter on a link whose target is unknown (0: none)
};

constexpr FileListRole LocalFilesRole{MENU_LOCAL_FILES,
                                      CMD_UPLOAD,
                                      DownloadDrop,
                                      CMD_DELETE_LOCAL_FILES,
                                      CMD_SELECT_ALL_LOCAL_FILES,
                                      VIEW_LOCAL_FILES,
                                      CMD_OPEN_LOCAL_DIRECTORY_ROW,
                                      CMD_LOCAL_PARENT_DIRECTORY,
                                      0};
constexpr FileListRole RemoteFilesRole{MENU_REMOTE_FILES,
                                       CMD_DOWNLOAD,
                                       UploadDrop,
                                       CMD_DELETE_REMOTE_FILES,
                                       CMD_SELECT_ALL_REMOTE_FILES,
                                       VIEW_REMOTE_FILES,
                                       CMD_OPEN_REMOTE_DIRECTORY_ROW,
                                       CMD_REMOTE_PARENT_DIRECTORY,
                                       CMD_OPEN_REMOTE_LINK};

// The record alone becomes the selection, for a command that acts on it.
void selectOnly(Container* container, ContainerRecord* record) {
    for (ContainerRecord* other : container->selectedRecords()) {
        if (other != record) {
            container->setSelected(other, false);
        }
    }
    container->setSelected(record, true);
}

// Enter or a double click: a directory row is entered; a link that may lead to
// a directory is tried; a file runs the menu's default item on the selection.
// Among several selected rows a directory is moved with the rest, whole.
void onFileListEnter(const Event& e, const FileListRole& role) {
    const auto* row = dynamic_cast<const FileRecord*>(e.record);
    if (!row) {
        return;
    }
    const bool amongOthers =
        !row->isParentRow() && e.record->isSelected() && e.container->selectedRecords().size() > 1;
    if (row->directory && !amongOthers) {
        selectOnly(e.container, e.record);
        postCommand(role.openDirectory);
    } else if (row->link && role.openLink && !amongOthers) {
        selectOnly(e.container, e.record);
        postCommand(role.openLink);
    } else {
        postCommand(role.defaultItem);
    }
}

bool isParentRow(const ContainerRecord* record) {
    const FileRecord* row = asDirectoryRow(record);
    return row && row->isParentRow();
}

void onFileListKey(const Event& e, const FileListRole& role) {
    switch (e.key) {
    case ContainerKey::Delete:
        if (e.container->firstSelected()) {
            postCommand(role.deleteCommand);
        }
        break;
    case ContainerKey::Refresh:
        postToClient(UM_REFRESH, role.view, 0);
        break;
    case ContainerKey::SelectAll:
        postCommand(role.selectAllCommand);
        break;
    case ContainerKey::Parent:
        postCommand(role.parentDirectory);
        break;
    case ContainerKey::None:
        break;
    }
}

Answer onFileList(const Event& e, const FileListRole& role) {
    switch (e.code) {
    case CN_CONTEXTMENU:
        if (e.record) {
            selectForMenu(e.container, e.record);
            popUp(e, role.menuId, {}, role.defaultItem);
        }
        return std::nullopt;
    case CN_ENTER:
        onFileListEnter(e, role);
        return std::nullopt;
    case CN_KEY:
        onFileListKey(e, role);
        return std::nullopt;
    case CN_INITDRAG:
        // The way up is no thing to carry anywhere.
        if (e.record && !isParentRow(e.record)) {
            runDrag(e);
        }
        return std::nullopt;
    case CN_DRAGOVER:
    case CN_DROP:
        return onDrop(e, role.drop);
    case CN_HELP:
        showContainerHelp(e.containerId);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool isDirectory(const ContainerRecord* record) {
    const auto* dir = dynamic_cast<const LocalDirRecord*>(record);
    return dir && dir->kind() == LOCAL_DIRECTORY;
}

Answer onLocalTree(const Event& e) {
    const bool target = isDriveOrDirectory(e.record);
    switch (e.code) {
    case CN_EMPHASIS:
        if (target && e.record->isSelected()) {
            scheduleLocalListing(e.client);
        }
        return std::nullopt;
    case CN_KEY:
        if (e.key == ContainerKey::Delete && isDirectory(e.container->firstSelected())) {
            postCommand(CMD_DELETE_DIRECTORY);
        } else if (e.key == ContainerKey::Refresh &&
                   isDriveOrDirectory(e.container->firstSelected())) {
            listLocalSelectionNow(e.client);
        }
        return std::nullopt;
    case CN_CONTEXTMENU:
        if (!e.record) {
            return std::nullopt;
        }
        if (!e.record->isSelected()) {
            e.container->setSelected(e.record, true);
            if (target) {
                scheduleLocalListing(e.client);
            }
        }
        if (target) {
            const bool drive = static_cast<const LocalDirRecord*>(e.record)->kind() == LOCAL_DRIVE;
            if (drive) {
                popUp(e, MENU_LOCAL_TREE,
                      {CMD_DELETE_DIRECTORY, CMD_UPLOAD_FOLDER, CMD_QUEUE_UPLOAD_FOLDER},
                      CMD_REFRESH_LOCAL_FILES);
            } else {
                popUp(e, MENU_LOCAL_TREE, {}, CMD_REFRESH_LOCAL_FILES);
            }
        }
        return std::nullopt;
    case CN_INITDRAG:
        // A directory goes up as a folder when dropped on the remote side.
        if (isDirectory(e.record)) {
            runDrag(e);
        }
        return std::nullopt;
    case CN_DRAGOVER:
    case CN_DROP:
        return onTreeDrop(e, DownloadDrop, target);
    case CN_ENTER:
        if (target) {
            listLocalSelectionNow(e.client);
        }
        return std::nullopt;
    case CN_EXPANDTREE:
        // What was made on disk since the tree was read joins it as it opens.
        if (target) {
            refreshExpandedDirectory(e.data, e.record);
        }
        return std::nullopt;
    case CN_HELP:
        showContainerHelp(e.containerId);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void hostMenu(const Event& e) {
    const auto* host = dynamic_cast<const HostRecord*>(e.record);
    if (!host) {
        return;
    }
    switch (host->kind) {
    case HOST_TOP_GROUP:
        popUp(e, MENU_HOST_TREE,
              {CMD_SET_HOST_LOCAL_DIR, CMD_NEW_HOST, CMD_EDIT_HOST_ENTRY, CMD_DELETE_HOST_ENTRY,
               CMD_OPEN_HOST, CMD_REMOVE_REMOTE_DIRECTORY, CMD_DOWNLOAD_FOLDER,
               CMD_QUEUE_DOWNLOAD_FOLDER},
              CMD_NEW_GROUP);
        break;
    case HOST_SUBGROUP:
        popUp(e, MENU_HOST_TREE,
              {CMD_SET_HOST_LOCAL_DIR, CMD_OPEN_HOST, CMD_REMOVE_REMOTE_DIRECTORY,
               CMD_DOWNLOAD_FOLDER, CMD_QUEUE_DOWNLOAD_FOLDER},
              CMD_NEW_HOST);
        break;
    default:
        // A host takes the selected local directory only while one is selected.
        if (isDriveOrDirectory(e.data->LocalTree->firstSelected())) {
            popUp(e, MENU_HOST_TREE, {CMD_NEW_GROUP}, CMD_OPEN_HOST);
        } else {
            popUp(e, MENU_HOST_TREE, {CMD_SET_HOST_LOCAL_DIR, CMD_NEW_GROUP}, CMD_OPEN_HOST);
        }
        break;
    }
}

void onHostTreeKey(const Event& e) {
    const HostRecord* selected = asHostRecord(e.container->firstSelected());
    if (!selected) {
        return;
    }
    if (e.key == ContainerKey::Delete && selected->kind != HOST_TOP_GROUP) {
        postCommand(CMD_DELETE_HOST_ENTRY);
    } else if (e.key == ContainerKey::Refresh && selected->kind == HOST_ENTRY) {
        postToClient(UM_REFRESH, VIEW_REMOTE_FILES, 0);
    }
}

Answer onHostTree(const Event& e) {
    switch (e.code) {
    case CN_KEY:
        onHostTreeKey(e);
        return std::nullopt;
    case CN_CONTEXTMENU:
        if (e.record) {
            e.container->setSelected(e.record, true);
            hostMenu(e);
        }
        return std::nullopt;
    case CN_INITDRAG:
        // A host's directory goes down as a folder when dropped on the local side.
        if (isHost(e.record)) {
            runDrag(e);
        }
        return std::nullopt;
    case CN_DRAGOVER:
    case CN_DROP:
        return onTreeDrop(e, UploadDrop, isHost(e.record));
    case CN_ENTER:
        if (isHost(e.record)) {
            postCommand(CMD_OPEN_HOST);
        }
        return std::nullopt;
    case CN_REALLOCPSZ:
        if (e.record) {
            // The size counts the terminator: a name of 259 bytes fits, as in the
            // host dialog.
            return e.newTextSize <= HostTextLimit + 1 ? 1 : 0;
        }
        return std::nullopt;
    case CN_HELP:
        showContainerHelp(e.containerId);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

void onLocalListingTimer(WindowHandle client) {
    listLocalSelectionNow(client);
}

MsgParam onContainerControl(WindowHandle window, MsgParam mp1, MsgParam mp2) {
    MainWindowData* data = mainWindowData();
    const auto* notification = fromParam<const ContainerNotification>(mp2);
    if (!data || !notification || !notification->container) {
        return ToolkitDefWindowProc(window, WM_CONTROL, mp1, mp2);
    }
    const Event e{data,
                  window,
                  static_cast<std::uint32_t>(mp1 & 0xFFFF),
                  static_cast<std::uint16_t>(mp1 >> 16),
                  notification->container,
                  notification->record,
                  notification->newTextSize,
                  notification->key};
    Answer answer;
    switch (e.containerId) {
    case ID_LOCALFILES:
        answer = onFileList(e, LocalFilesRole);
        break;
    case ID_REMOTEFILES:
        answer = onFileList(e, RemoteFilesRole);
        break;
    case ID_LOCALTREE:
        answer = onLocalTree(e);
        break;
    case ID_HOSTTREE:
        answer = onHostTree(e);
        break;
    default:
        break;
    }
    return answer ? *answer : ToolkitDefWindowProc(window, WM_CONTROL, mp1, mp2);
}
