/*
 * Drives the main window's container controls by feeding them notifications directly, then checks
 * the effect: the popup menu and its default item, the selection, and the commands and refreshes
 * sent to the client window. The fixture installs recordingProc as the client window's procedure,
 * so each WM_COMMAND and UM_REFRESH is logged in g_seen instead of being carried out. It also
 * rebuilds the host tree, the local tree and both file lists from a small known set of records.
 * notify() processes pending messages after each notification, so anything posted has reached
 * g_seen by the time it returns. During a drag started with CN_INITDRAG, the backend's drag script
 * plays the user.
 */
#include "hostdir/host_dialogs.h"
#include "hostdir/host_record.h"
#include "local/records.h"
#include "platform/resources.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "support/shell_fixture.h"
#include "ui/client_window.h"
#include "ui/container_control.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

// What reached the client window: commands and refreshes, in order.
std::vector<std::pair<MsgId, MsgParam>> g_seen;

// Only WM_COMMAND and UM_REFRESH are swallowed, with mp1 recorded as the command or view. Every
// other message still goes to clientWindowProc, so the window keeps working.
MsgParam recordingProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    if (id == WM_COMMAND || id == UM_REFRESH) {
        g_seen.emplace_back(id, mp1);
        return 0; // the commands themselves are other tests' business
    }
    return clientWindowProc(window, id, mp1, mp2);
}

class ContainerControl : public ShellFixture {
  protected:
    // g_seen is global and outlives each test, so it is cleared once startup has settled. This
    // drops both a previous test's entries and anything sent during startup.
    void SetUp() override {
        ShellFixture::SetUp();
        settle();
        g_seen.clear();
        processValues().ClientWindow->setProc(recordingProc);
        // The trees are emptied so that they hold only the records added below.
        data->HostTree->removeAll();
        data->LocalTree->removeAll();

        // The host tree holds one record of each kind, one inside the other: top group, then
        // subgroup, then host.
        topGroup = addHost(nullptr, HOST_TOP_GROUP, "Group");
        subGroup = addHost(topGroup, HOST_SUBGROUP, "Sub");
        host = addHost(subGroup, HOST_ENTRY, "Host");

        // The local tree is a root with no path, then the volume "/", then the directory "/tmp".
        root = addDir(nullptr, "Local", "", LOCAL_ROOT);
        volume = addDir(root, "/", "/", LOCAL_DRIVE);
        directory = addDir(volume, "tmp", "/tmp", LOCAL_DIRECTORY);

        // Each file list gets one row, "a.txt"; the conditional picks which member keeps the
        // pointer.
        for (Container* list : {data->LocalFiles, data->RemoteFiles}) {
            auto file = std::make_unique<FileRecord>();
            file->name = "a.txt";
            (list == data->LocalFiles ? localFile : remoteFile) =
                list->insertRecord(std::move(file), nullptr, true);
        }
    }
    // The real procedure goes back before the base teardown, so the window is not left writing
    // into g_seen.
    void TearDown() override {
        processValues().ClientWindow->setProc(clientWindowProc);
        ShellFixture::TearDown();
    }

    HostRecord* addHost(HostRecord* parent, HostKind kind, const char* name) {
        auto record = std::make_unique<HostRecord>();
        record->kind = kind;
        record->name = name;
        return static_cast<HostRecord*>(
            data->HostTree->insertRecord(std::move(record), parent, true));
    }
    ContainerRecord* addDir(ContainerRecord* parent, const char* name, const char* path,
                            LocalDirKind kind) {
        return data->LocalTree->insertRecord(std::make_unique<LocalDirRecord>(name, path, kind),
                                             parent, true);
    }
    // Returns the control's own answer, such as DOR_DROP_COPY for a drag-over or 1/0 for
    // CN_REALLOCPSZ. The pending messages are processed after that answer is taken.
    MsgParam notify(Container* container, std::uint16_t code, ContainerRecord* record,
                    std::size_t size = 0) {
        const MsgParam answer = container->notify(code, record, size);
        WindowSystem::instance().processPending();
        return answer;
    }
    // Callers use this only after a popup has been shown, since popups must not be empty.
    const TestBackend::ShownPopup& lastPopup() { return backend.popups.back(); }
    static bool has(const std::vector<std::uint32_t>& items, std::uint32_t id) {
        return std::find(items.begin(), items.end(), id) != items.end();
    }

    HostRecord* topGroup = nullptr;
    HostRecord* subGroup = nullptr;
    HostRecord* host = nullptr;
    ContainerRecord* root = nullptr;
    ContainerRecord* volume = nullptr;
    ContainerRecord* directory = nullptr;
    ContainerRecord* localFile = nullptr;
    ContainerRecord* remoteFile = nullptr;
};

// A top group offers only New group. A subgroup adds the editing items and defaults to New host. A
// host defaults to Open and loses New group. No local directory is selected yet, so Set local
// directory is removed in all three cases.
TEST_F(ContainerControl, HostMenuIsTrimmedByKind) {
    const struct {
        HostRecord* record;
        std::uint32_t defaultItem;
        std::vector<std::uint32_t> kept;
        std::vector<std::uint32_t> removed;
    } cases[] = {
        {topGroup,
         CMD_NEW_GROUP,
         {CMD_NEW_GROUP},
         {CMD_EDIT_HOST_ENTRY, CMD_DELETE_HOST_ENTRY, CMD_OPEN_HOST, CMD_NEW_HOST,
          CMD_SET_HOST_LOCAL_DIR, CMD_REMOVE_REMOTE_DIRECTORY}},
        {subGroup,
         CMD_NEW_HOST,
         {CMD_NEW_GROUP, CMD_EDIT_HOST_ENTRY, CMD_DELETE_HOST_ENTRY, CMD_NEW_HOST},
         {CMD_OPEN_HOST, CMD_SET_HOST_LOCAL_DIR, CMD_REMOVE_REMOTE_DIRECTORY}},
        {host,
         CMD_OPEN_HOST,
         {CMD_EDIT_HOST_ENTRY, CMD_DELETE_HOST_ENTRY, CMD_OPEN_HOST, CMD_NEW_HOST,
          CMD_REMOVE_REMOTE_DIRECTORY},
         {CMD_NEW_GROUP, CMD_SET_HOST_LOCAL_DIR}},
    };
    for (const auto& c : cases) {
        notify(data->HostTree, CN_CONTEXTMENU, c.record);
        // A right click also selects the record it was on.
        EXPECT_TRUE((c.record)->isSelected());
        const auto& popup = lastPopup();
        EXPECT_EQ(popup.menuId, MENU_HOST_TREE);
        EXPECT_EQ(popup.defaultItem, c.defaultItem);
        for (std::uint32_t id : c.kept) {
            EXPECT_TRUE(has(popup.items, id)) << std::hex << id;
        }
        for (std::uint32_t id : c.removed) {
            EXPECT_FALSE(has(popup.items, id)) << std::hex << id;
        }
    }
    // With a directory selected in the local tree a host may take it.
    data->LocalTree->setSelected(directory, true);
    notify(data->HostTree, CN_CONTEXTMENU, host);
    EXPECT_TRUE(has(lastPopup().items, CMD_SET_HOST_LOCAL_DIR));
}

// The root shows no menu at all. A volume has a menu but no Delete, and a plain directory has
// Delete.
TEST_F(ContainerControl, LocalTreeMenuDependsOnTheEntry) {
    notify(data->LocalTree, CN_CONTEXTMENU, root);
    EXPECT_TRUE(root->isSelected());
    EXPECT_TRUE(backend.popups.empty()) << "the root has no menu";
    notify(data->LocalTree, CN_CONTEXTMENU, volume);
    EXPECT_EQ(lastPopup().defaultItem, CMD_REFRESH_LOCAL_FILES);
    EXPECT_FALSE(has(lastPopup().items, CMD_DELETE_DIRECTORY)) << "a volume is never deleted";
    notify(data->LocalTree, CN_CONTEXTMENU, directory);
    EXPECT_TRUE(has(lastPopup().items, CMD_DELETE_DIRECTORY));
    // A right click on empty space: no menu, no selection change.
    const std::size_t shown = backend.popups.size();
    notify(data->LocalFiles, CN_CONTEXTMENU, nullptr);
    EXPECT_EQ(backend.popups.size(), shown);
    EXPECT_FALSE(localFile->isSelected());
    notify(data->LocalFiles, CN_CONTEXTMENU, localFile);
    EXPECT_EQ(lastPopup().menuId, MENU_LOCAL_FILES);
    EXPECT_EQ(lastPopup().defaultItem, CMD_UPLOAD);
}

// The drag script runs while the drag started by CN_INITDRAG is under way, and DragSource names
// the pane it came from. Over the local side only the file list and a real directory accept. The
// drop on the directory first refreshes the local list for it and then sends CMD_DOWNLOAD, in that
// order.
TEST_F(ContainerControl, DragsAreAcceptedOnlyBetweenTheSidesOfATransfer) {
    // Remote files dragged over the local side.
    backend.setDragScript([&](Container*) {
        EXPECT_EQ(data->DragSource, ID_REMOTEFILES);
        EXPECT_EQ(notify(data->LocalFiles, CN_DRAGOVER, nullptr), DOR_DROP_COPY);
        EXPECT_EQ(notify(data->LocalTree, CN_DRAGOVER, directory), DOR_DROP_COPY);
        EXPECT_NE(notify(data->LocalTree, CN_DRAGOVER, root), DOR_DROP_COPY);
        EXPECT_NE(notify(data->HostTree, CN_DRAGOVER, host), DOR_DROP_COPY);
        EXPECT_NE(notify(data->RemoteFiles, CN_DRAGOVER, nullptr), DOR_DROP_COPY);
        notify(data->LocalTree, CN_DROP, directory);
    });
    notify(data->RemoteFiles, CN_INITDRAG, remoteFile);
    // DragSource is back to 0 once the drag ends. That is why the last drag-over in this test,
    // with no drag of ours running, is refused.
    EXPECT_EQ(data->DragSource, 0u);
    EXPECT_TRUE(remoteFile->isSelected());
    EXPECT_TRUE(directory->isSelected());
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0], (std::pair<MsgId, MsgParam>{UM_REFRESH, VIEW_LOCAL_FILES}));
    EXPECT_EQ(g_seen[1], (std::pair<MsgId, MsgParam>{WM_COMMAND, CMD_DOWNLOAD}));

    // Local files dragged over the remote side: hosts accept, groups do not.
    g_seen.clear();
    backend.setDragScript([&](Container*) {
        EXPECT_EQ(notify(data->RemoteFiles, CN_DRAGOVER, nullptr), DOR_DROP_COPY);
        EXPECT_EQ(notify(data->HostTree, CN_DRAGOVER, host), DOR_DROP_COPY);
        EXPECT_NE(notify(data->HostTree, CN_DRAGOVER, subGroup), DOR_DROP_COPY);
        EXPECT_NE(notify(data->LocalTree, CN_DRAGOVER, directory), DOR_DROP_COPY);
        // The refused drop on a group sends nothing, so the host drop's CMD_UPLOAD is the only
        // entry.
        notify(data->HostTree, CN_DROP, subGroup); // refused: nothing happens
        notify(data->HostTree, CN_DROP, host);
    });
    notify(data->LocalFiles, CN_INITDRAG, localFile);
    EXPECT_TRUE(host->isSelected());
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0], (std::pair<MsgId, MsgParam>{WM_COMMAND, CMD_UPLOAD}));

    // No drag of ours under way (another program's): nothing is accepted.
    EXPECT_NE(notify(data->LocalFiles, CN_DRAGOVER, nullptr), DOR_DROP_COPY);
}

// A directory dragged from a tree becomes a folder command instead of a file command. As with
// files, a drop on the local tree first refreshes the listing for the target directory.
TEST_F(ContainerControl, ATreesDirectoryDroppedOnTheOtherSideGoesAsAFolder) {
    using Seen = std::vector<std::pair<MsgId, MsgParam>>;
    const struct {
        Container* from;
        ContainerRecord* dragged;
        Container* onto;
        ContainerRecord* target;
        Seen expected;
    } cases[] = {
        {data->LocalTree, directory, data->RemoteFiles, nullptr, {{WM_COMMAND, CMD_UPLOAD_FOLDER}}},
        {data->LocalTree, directory, data->HostTree, host, {{WM_COMMAND, CMD_UPLOAD_FOLDER}}},
        {data->HostTree, host, data->LocalFiles, nullptr, {{WM_COMMAND, CMD_DOWNLOAD_FOLDER}}},
        {data->HostTree,
         host,
         data->LocalTree,
         directory,
         {{UM_REFRESH, VIEW_LOCAL_FILES}, {WM_COMMAND, CMD_DOWNLOAD_FOLDER}}},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        if (c.target) {
            // The target is deselected first, so the later isSelected check proves that the drop
            // itself selected it.
            c.onto->setSelected(c.target, false);
        }
        // The lambda captures c by reference. This is safe here because the script runs inside the
        // CN_INITDRAG notify below, within the same loop iteration.
        backend.setDragScript([&](Container*) {
            EXPECT_EQ(notify(c.onto, CN_DRAGOVER, c.target), DOR_DROP_COPY);
            notify(c.onto, CN_DROP, c.target);
        });
        notify(c.from, CN_INITDRAG, c.dragged);
        EXPECT_EQ(g_seen, c.expected) << c.onto->id();
        if (c.target) {
            EXPECT_TRUE(c.target->isSelected()) << "the record dropped on is the target";
        }
    }
}

// Enter does nothing on a group or on the root. It opens a host and lists a directory, which is
// why exactly two entries are expected.
TEST_F(ContainerControl, EnterRenameAndHelp) {
    notify(data->HostTree, CN_ENTER, subGroup);
    EXPECT_TRUE(g_seen.empty()) << "Enter on a group does nothing";
    notify(data->HostTree, CN_ENTER, host);
    notify(data->LocalTree, CN_ENTER, root);
    notify(data->LocalTree, CN_ENTER, directory);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0], (std::pair<MsgId, MsgParam>{WM_COMMAND, CMD_OPEN_HOST}));
    EXPECT_EQ(g_seen[1], (std::pair<MsgId, MsgParam>{UM_REFRESH, VIEW_LOCAL_FILES}));

    // In place, a name is as long as the host dialog lets it be; the size the
    // container reports counts the terminator.
    const auto hostDialog = processValues().ResourceModule->dialogTemplate(DLG_HOST);
    ASSERT_TRUE(hostDialog);
    const auto nameField =
        std::find_if(hostDialog->controls.begin(), hostDialog->controls.end(),
                     [](const platform::Control& c) { return c.id == ID_HOST_NAME; });
    ASSERT_NE(nameField, hostDialog->controls.end());
    // If maxLength were 32, a size of 33 (32 characters plus the terminator) is accepted with 1,
    // and 34 is refused with 0.
    EXPECT_EQ(notify(data->HostTree, CN_REALLOCPSZ, host, nameField->maxLength + 1), 1u);
    EXPECT_EQ(notify(data->HostTree, CN_REALLOCPSZ, host, nameField->maxLength + 2), 0u);

    // Help on a pane shows the help panel whose id is that pane's control id.
    notify(data->RemoteFiles, CN_HELP, nullptr);
    ASSERT_FALSE(backend.helpPanelsShown.empty());
    EXPECT_EQ(backend.helpPanelsShown.back(), ID_REMOTEFILES);
}

// Each case first clears the selection and then sets its own before list. This way a selection
// left by the previous case cannot decide the outcome.
TEST_F(ContainerControl, RightClickSelectsTheRowUnderThePointerUnlessItIsSelected) {
    auto second = std::make_unique<FileRecord>();
    second->name = "b.txt";
    ContainerRecord* other = data->RemoteFiles->insertRecord(std::move(second), nullptr, true);
    const struct {
        const char* name;
        std::vector<ContainerRecord*> before;
        ContainerRecord* clicked;
        std::vector<ContainerRecord*> after;
    } cases[] = {
        {"unselected row: only it", {remoteFile}, other, {other}},
        {"selected row: the selection stays", {remoteFile, other}, other, {remoteFile, other}},
        {"nothing selected", {}, remoteFile, {remoteFile}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (ContainerRecord* record : {remoteFile, other}) {
            data->RemoteFiles->setSelected(record, false);
        }
        for (ContainerRecord* record : c.before) {
            data->RemoteFiles->setSelected(record, true);
        }
        notify(data->RemoteFiles, CN_CONTEXTMENU, c.clicked);
        EXPECT_EQ(data->RemoteFiles->selectedRecords(), c.after);
        EXPECT_EQ(lastPopup().menuId, MENU_REMOTE_FILES);
        EXPECT_EQ(lastPopup().defaultItem, CMD_DOWNLOAD);
    }
}

// Each row sends at most one message, and none means nothing may reach the window. A volume and a
// top-level group ignore Delete, and a group ignores F5.
TEST_F(ContainerControl, EnterAndTheCommandKeysRunThePanesCommands) {
    using Seen = std::pair<MsgId, MsgParam>;
    const Seen none{0, 0};
    data->LocalFiles->setSelected(localFile, true);
    data->RemoteFiles->setSelected(remoteFile, true);
    const struct {
        const char* name;
        Container* pane;
        ContainerRecord* selected; // selected in a tree before the key
        std::uint16_t code;
        ContainerKey key;
        Seen expected;
    } cases[] = {
        {"Enter on a remote file",
         data->RemoteFiles,
         nullptr,
         CN_ENTER,
         ContainerKey::None,
         {WM_COMMAND, CMD_DOWNLOAD}},
        {"Enter on a local file",
         data->LocalFiles,
         nullptr,
         CN_ENTER,
         ContainerKey::None,
         {WM_COMMAND, CMD_UPLOAD}},
        {"Delete in the remote list",
         data->RemoteFiles,
         nullptr,
         CN_KEY,
         ContainerKey::Delete,
         {WM_COMMAND, CMD_DELETE_REMOTE_FILES}},
        {"Delete in the local list",
         data->LocalFiles,
         nullptr,
         CN_KEY,
         ContainerKey::Delete,
         {WM_COMMAND, CMD_DELETE_LOCAL_FILES}},
        {"Delete on a directory",
         data->LocalTree,
         directory,
         CN_KEY,
         ContainerKey::Delete,
         {WM_COMMAND, CMD_DELETE_DIRECTORY}},
        {"Delete on a volume", data->LocalTree, volume, CN_KEY, ContainerKey::Delete, none},
        {"Delete on a host",
         data->HostTree,
         host,
         CN_KEY,
         ContainerKey::Delete,
         {WM_COMMAND, CMD_DELETE_HOST_ENTRY}},
        {"Delete on a subgroup",
         data->HostTree,
         subGroup,
         CN_KEY,
         ContainerKey::Delete,
         {WM_COMMAND, CMD_DELETE_HOST_ENTRY}},
        {"Delete on a top-level group", data->HostTree, topGroup, CN_KEY, ContainerKey::Delete,
         none},
        {"F5 in the remote list",
         data->RemoteFiles,
         nullptr,
         CN_KEY,
         ContainerKey::Refresh,
         {UM_REFRESH, VIEW_REMOTE_FILES}},
        {"F5 in the local list",
         data->LocalFiles,
         nullptr,
         CN_KEY,
         ContainerKey::Refresh,
         {UM_REFRESH, VIEW_LOCAL_FILES}},
        {"F5 in the local tree",
         data->LocalTree,
         directory,
         CN_KEY,
         ContainerKey::Refresh,
         {UM_REFRESH, VIEW_LOCAL_FILES}},
        {"F5 on a host",
         data->HostTree,
         host,
         CN_KEY,
         ContainerKey::Refresh,
         {UM_REFRESH, VIEW_REMOTE_FILES}},
        {"F5 on a group", data->HostTree, subGroup, CN_KEY, ContainerKey::Refresh, none},
        {"Ctrl+A in the remote list",
         data->RemoteFiles,
         nullptr,
         CN_KEY,
         ContainerKey::SelectAll,
         {WM_COMMAND, CMD_SELECT_ALL_REMOTE_FILES}},
        {"Ctrl+A in the local list",
         data->LocalFiles,
         nullptr,
         CN_KEY,
         ContainerKey::SelectAll,
         {WM_COMMAND, CMD_SELECT_ALL_LOCAL_FILES}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_seen.clear();
        if (c.selected) {
            c.pane->setSelected(c.selected, true);
        }
        // A tree acts on the record just selected. A list acts on its first selected row, which is
        // a.txt, selected above.
        ContainerRecord* cursor = c.selected ? c.selected : c.pane->firstSelected();
        // Keys go through notifyKey rather than notify, so pending messages are processed here
        // explicitly.
        if (c.code == CN_KEY) {
            c.pane->notifyKey(c.key, cursor);
            WindowSystem::instance().processPending();
        } else {
            notify(c.pane, c.code, cursor);
        }
        if (c.expected == none) {
            EXPECT_TRUE(g_seen.empty());
        } else {
            ASSERT_EQ(g_seen.size(), 1u);
            EXPECT_EQ(g_seen[0], c.expected);
        }
    }
    // Enter or Delete where no file is: nothing.
    g_seen.clear();
    // Enter with no record, and Delete with nothing selected and no cursor, must both send
    // nothing.
    notify(data->RemoteFiles, CN_ENTER, nullptr);
    data->RemoteFiles->setSelected(remoteFile, false);
    data->RemoteFiles->notifyKey(ContainerKey::Delete, nullptr);
    WindowSystem::instance().processPending();
    EXPECT_TRUE(g_seen.empty());
}

// Enter on a directory row opens it, on a remote link tries it, and Backspace
// (or Alt+Up) goes up; each acts on the row under the cursor alone.
TEST_F(ContainerControl, DirectoryRowsLinksAndTheWayUpLeadToTheirCommands) {
    using Seen = std::pair<MsgId, MsgParam>;
    // Each row is appended to the end of the list and kept for later cases, so the lists grow
    // during the loop.
    const auto addRow = [&](Container* list, const char* name, bool directory, bool link) {
        auto row = std::make_unique<FileRecord>();
        row->name = name;
        row->directory = directory;
        row->link = link;
        return list->insertRecord(std::move(row), nullptr, true);
    };
    const struct {
        const char* name;
        Container* pane;
        bool directory;
        bool link;
        Seen expected;
    } cases[] = {
        {"a remote directory",
         data->RemoteFiles,
         true,
         false,
         {WM_COMMAND, CMD_OPEN_REMOTE_DIRECTORY_ROW}},
        {"a local directory",
         data->LocalFiles,
         true,
         false,
         {WM_COMMAND, CMD_OPEN_LOCAL_DIRECTORY_ROW}},
        {"the remote way up",
         data->RemoteFiles,
         true,
         false,
         {WM_COMMAND, CMD_OPEN_REMOTE_DIRECTORY_ROW}},
        {"a remote link, which may lead to a directory",
         data->RemoteFiles,
         false,
         true,
         {WM_COMMAND, CMD_OPEN_REMOTE_LINK}},
        {"a local link to a file, which is that file",
         data->LocalFiles,
         false,
         true,
         {WM_COMMAND, CMD_UPLOAD}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerRecord* row = addRow(c.pane, c.name, c.directory, c.link);
        // With another row also selected, Enter on a directory row or on any remote row leaves
        // only that row selected. For the local link the selection is not checked.
        c.pane->setSelected(c.pane->firstRecord(), true); // another row is selected too
        g_seen.clear();
        notify(c.pane, CN_ENTER, row);
        ASSERT_EQ(g_seen.size(), 1u);
        EXPECT_EQ(g_seen[0], c.expected);
        if (c.directory || c.pane == data->RemoteFiles) {
            EXPECT_EQ(c.pane->selectedRecords(), std::vector<ContainerRecord*>{row});
        }
    }
    // Backspace or Alt+Up needs no cursor row: each list sends its own parent-directory command.
    for (const auto& [pane, command] : {std::pair{data->RemoteFiles, CMD_REMOTE_PARENT_DIRECTORY},
                                        std::pair{data->LocalFiles, CMD_LOCAL_PARENT_DIRECTORY}}) {
        g_seen.clear();
        pane->notifyKey(ContainerKey::Parent, nullptr);
        WindowSystem::instance().processPending();
        EXPECT_EQ(g_seen, (std::vector<Seen>{{WM_COMMAND, command}}));
    }
}

// Selecting a tree entry through CN_EMPHASIS lists it only after a pause of
// LOCAL_LISTING_DELAY_MS. Three quick selections therefore produce no listing at first, and then
// exactly one, for where the selection came to rest.
TEST_F(ContainerControl, ASelectionInTheLocalTreeIsListedOnceItRests) {
    auto directory2 = addDir(volume, "var", "/var", LOCAL_DIRECTORY);
    auto listings = [] {
        return std::count(g_seen.begin(), g_seen.end(),
                          std::pair<MsgId, MsgParam>{UM_REFRESH, VIEW_LOCAL_FILES});
    };
    auto select = [&](ContainerRecord* record) {
        data->LocalTree->setSelected(record, true);
        notify(data->LocalTree, CN_EMPHASIS, record);
    };
    // Arrowing through the tree: only where the selection rests is listed.
    select(directory);
    select(directory2);
    select(volume);
    EXPECT_EQ(listings(), 0) << "listed at once";
    ASSERT_TRUE(WindowSystem::instance().processUntil([&] { return listings() > 0; }));
    settle();
    EXPECT_EQ(listings(), 1);

    // The root is no directory: nothing to list.
    g_seen.clear();
    select(root);
    // Waiting three times the delay is long enough for any pending listing to have been sent.
    WindowSystem::instance().processUntil([] { return false; },
                                          std::chrono::milliseconds(3 * LOCAL_LISTING_DELAY_MS));
    EXPECT_EQ(listings(), 0);

    // Enter lists at once, and the pause that was still running lists nothing more.
    select(directory);
    // Enter lists at once and cancels the pause still running from the select just before it, so
    // the count stays at one after waiting.
    notify(data->LocalTree, CN_ENTER, directory);
    EXPECT_EQ(listings(), 1);
    WindowSystem::instance().processUntil([] { return false; },
                                          std::chrono::milliseconds(3 * LOCAL_LISTING_DELAY_MS));
    EXPECT_EQ(listings(), 1);

    // A right click that selects another directory lists it as well.
    g_seen.clear();
    // A right click on an unselected directory selects it, and that selection is listed after the
    // pause like any other.
    notify(data->LocalTree, CN_CONTEXTMENU, directory2);
    EXPECT_TRUE(directory2->isSelected());
    ASSERT_TRUE(WindowSystem::instance().processUntil([&] { return listings() > 0; }));
}

} // namespace
