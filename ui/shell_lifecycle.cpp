/*
 * Builds the client's panes on the deferred start and takes the shell down on close.
 * initializeShell places four frames and their containers from the saved splits. It then reads
 * settings, registers the progress and question handlers, posts the first two fills and creates
 * the directory cache and transfer list. closeRequested guards a close against running transfers
 * and then hands off to closeShell. closeShell marks the data as closing, stops the watches,
 * starts the logoff worker and writes the state out. releaseLists frees the two lists afterwards,
 * but only once the workers have ended within the wait.
 */
#include "ui/shell_lifecycle.h"

#include "hostdir/host_directory_files.h"
#include "hostdir/quick_connect.h"
#include "local/columns.h"
#include "local/drive_scan.h"
#include "local/local_watch.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "remote/directory_cache.h"
#include "remote/edit_back.h"
#include "remote/remote_permissions.h"
#include "settings/settings.h"
#include "settings/settings_commands.h"
#include "shell/command_ids.h"
#include "shell/dialog_header.h"
#include "shell/key_passphrase.h"
#include "shell/open_nodes.h"
#include "shell/process_values.h"
#include "shell/server_trust.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "transfer/transfer_file.h"
#include "ui/activity_view.h"
#include "ui/layout.h"

using namespace platform;

namespace {

// The frame sits at the whole cell; the container inside it is placed separately at the cell inset
// by one pixel.
Window* createFrameStatic(WindowHandle client, std::uint32_t id, const Rect& rect) {
    Window* frameStatic = client->createChild<ChildWindow>(WindowKind::FrameStatic, id);
    frameStatic->setRect(rect);
    return frameStatic;
}

Container* createTree(WindowHandle client, std::uint32_t id, const Rect& rect, bool readOnly) {
    auto* tree = client->createChild<Container>(id, ContainerStyle{false, readOnly});
    tree->setRect(rect);
    // The client owns the container, so the container's notifications are sent to it.
    tree->setOwner(client);
    tree->setView(ContainerView::Tree, true, false, false);
    return tree;
}

// `viewKey`: where the profile keeps the list's sort and column widths.
Container* createFileList(WindowHandle client, std::uint32_t id, const Rect& rect,
                          DetailColumn* columns, std::uint32_t columnCount, const char* title,
                          const char* viewKey, ContainerStyle style) {
    auto* list = client->createChild<Container>(id, style);
    list->setRect(rect);
    list->setOwner(client);
    ToolkitSetColumns(list, processValues().ResourceModule, columns, columnCount);
    list->setTitle(title);
    list->setView(ContainerView::Detail, false, true, true);
    list->rememberViewIn(processValues().Profile, AppName, viewKey);
    return list;
}

} // namespace

void initializeShell(MainWindowData* data, WindowHandle client) {
    Frame* frame = processValues().FrameWindow;
    data->Menu = frame->menu();
    frame->setTitle(loadString(STR_TITLE));

    const Rect size = client->rect();
    // The splits must be loaded before computeLayout, or the panes would open at the default
    // splits instead of the saved ones.
    loadPaneSplits(processValues().Profile);
    const PaneLayout layout = computeLayout(size.cx, size.cy, paneSplits());
    data->HostTreeFrame = createFrameStatic(client, ID_HOSTTREEFRAME, layout.hostTreeFrame);
    data->HostTree = createTree(client, ID_HOSTTREE, layout.hostTree, false);
    data->LocalTreeFrame = createFrameStatic(client, ID_LOCALTREEFRAME, layout.localTreeFrame);
    data->LocalTree = createTree(client, ID_LOCALTREE, layout.localTree, true);
    data->RemoteFilesFrame =
        createFrameStatic(client, ID_REMOTEFILESFRAME, layout.remoteFilesFrame);
    // Read once, so the remote list's column count and the menu check mark agree.
    const bool permissionsShown = permissionsColumnShown();
    data->RemoteFiles =
        createFileList(client, ID_REMOTEFILES, layout.remoteFiles, remoteFileColumns,
                       permissionsShown ? REMOTE_FILE_COLUMN_COUNT : FILE_COLUMN_COUNT,
                       data->RemoteTitle, "RemoteFilesView", ContainerStyle{true, false, true});
    // Without a menu no check mark is set, but the list is still built with the chosen columns.
    if (data->Menu) {
        data->Menu->setItemChecked(CMD_PERMISSIONS_COLUMN, permissionsShown, true);
    }
    data->LocalFilesFrame = createFrameStatic(client, ID_LOCALFILESFRAME, layout.localFilesFrame);
    data->LocalFiles = createFileList(client, ID_LOCALFILES, layout.localFiles, localFileColumns,
                                      FILE_COLUMN_COUNT, data->LocalTitle, "LocalFilesView",
                                      ContainerStyle{true, false});

    readSettings(data);
    initQuickConnect(data);
    initializeActivityView(data, client);
    registerFtpProgressWindow(client);
    registerCertificateQuestions();
    registerKeyPassphraseQuestions();
    // Posted rather than called, so the host directory and drive fills run after initialisation
    // returns.
    postMessage(client, UM_REFRESH, VIEW_HOST_DIRECTORY, 0);
    postMessage(client, UM_REFRESH, VIEW_LOCAL_DRIVES, 0);

    // Both lists are created here and freed only by releaseLists.
    data->DirectoryCache =
        ListCreate(sizeof(DirectoryCacheEntry), offsetof(DirectoryCacheEntry, Key), LIST_KEY_TEXT);
    data->TransferList = ListCreate(sizeof(TransferItem), TRANSFER_KEY_OFFSET, LIST_KEY_VALUE);
    // Comes after ListCreate, because reading the file needs the transfer list to exist.
    readTransferList(data);
}

namespace {

platform::MsgParam quitQuestionProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    if (id == WM_INITDLG) {
        auto* header = static_cast<Dialog*>(window)->allocWindowData<DialogHeader>();
        fillDialogHeader(*header, DID_OK);
    }
    return ToolkitDefDlgProc(window, id, mp1, mp2);
}

// True when the user says to stop the running transfers and quit.
bool askQuitWhileTransferring() {
    const ProcessValues& values = processValues();
    // Only a result of 1 counts as quit; any other result keeps the transfers running.
    return dialogBox(values.FrameWindow, quitQuestionProc, values.ResourceModule,
                     DLG_QUIT_WHILE_TRANSFERRING, nullptr) == 1;
}

} // namespace

void closeRequested(MainWindowData* data, MsgParam how) {
    if (!data) {
        return;
    }
    // With CLOSE_UNASKED, or with no transfers running, the question is skipped.
    if (how != CLOSE_UNASKED && transfersRunning()) {
        // One question at a time: a second close while it is open is the same request.
        static bool asking = false;
        if (asking) {
            return;
        }
        // The flag is cleared as soon as the dialog returns, whatever the answer, so a later close
        // asks again.
        asking = true;
        const bool quit = askQuitWhileTransferring();
        asking = false;
        // A signal may have closed the window while the question was open.
        if (!quit || data->Closing.load() != 0) {
            return;
        }
        // Stopped, not abandoned: a download keeps its partial file for the next start.
        cancelRunningTransfers();
    }
    closeShell(data);
}

void exitCommand(MainWindowData*) {
    // Posted, so the close takes the same WM_CLOSE path as the close box.
    postMessage(processValues().ClientWindow, WM_CLOSE, 0, 0);
}

void closeShell(MainWindowData* data) {
    if (!data) {
        return;
    }
    // Set first, so that closeRequested sees the close once its question returns.
    data->Closing = 1;
    stopWatchingListedDirectory();
    endEditWatch();
    // The saves below do not wait for the logoff worker; releaseLists waits for workers later.
    startWorker(logoffWorker, data);
    saveOpenNodes(data->Profile, HostTreeOpenKey, data->HostTree, namePathKey);
    saveOpenNodes(data->Profile, LocalTreeOpenKey, data->LocalTree, localTreeKey);
    writeSettings(data);
    WindowSystem::instance().stopTimer(processValues().ClientWindow, CLOCK_TIMER_ID);
    // Each file is written on its own: one that fails does not keep the other.
    saveHostDirectory(data);
    writeTransferList(data);
}

bool releaseLists(MainWindowData* data, std::chrono::milliseconds wait) {
    // With null data, or with workers still running after the wait, both lists stay alive because
    // a worker may still use them.
    if (!data || !waitForWorkers(wait)) {
        return false;
    }
    ListDestroy(data->TransferList);
    ListDestroy(data->DirectoryCache);
    // Set to null so nothing later reaches the freed lists through data.
    data->TransferList = nullptr;
    data->DirectoryCache = nullptr;
    return true;
}
