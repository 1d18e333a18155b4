#include "hostdir/host_record.h"
#include "local/records.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "support/shell_fixture.h"
#include "ui/client_window.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;

namespace {

// What reached the client window: commands and refreshes, in order.
std::vector<std::pair<MsgId, MsgParam>> g_seen;

MsgParam recordingProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    if (id == WM_COMMAND || id == UM_REFRESH) {
        g_seen.emplace_back(id, mp1);
        return 0; // the commands themselves are other tests' business
    }
    return clientWindowProc(window, id, mp1, mp2);
}

class ContainerControl : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        settle();
        g_seen.clear();
        processValues().ClientWindow->setProc(recordingProc);
        data->HostTree->removeAll();
        data->LocalTree->removeAll();

        topGroup = addHost(nullptr, HOST_TOP_GROUP, "Group");
        subGroup = addHost(topGroup, HOST_SUBGROUP, "Sub");
        host = addHost(subGroup, HOST_ENTRY, "Host");

        root = addDir(nullptr, "Local", "", LOCAL_ROOT);
        volume = addDir(root, "/", "/", LOCAL_DRIVE);
        directory = addDir(volume, "tmp", "/tmp", LOCAL_DIRECTORY);

        for (Container* list : {data->LocalFiles, data->RemoteFiles}) {
            auto file = std::make_unique<FileRecord>();
            file->name = "a.txt";
            (list == data->LocalFiles ? localFile : remoteFile) =
                list->insertRecord(std::move(file), nullptr, true);
        }
    }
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
    MsgParam notify(Container* container, std::uint16_t code, ContainerRecord* record,
                    std::size_t size = 0) {
        const MsgParam answer = container->notify(code, record, size);
        WindowSystem::instance().processPending();
        return answer;
    }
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

TEST_F(ContainerControl, EnterRenameAndHelp) {
    notify(data->HostTree, CN_ENTER, subGroup);
    EXPECT_TRUE(g_seen.empty()) << "Enter on a group does nothing";
    notify(data->HostTree, CN_ENTER, host);
    notify(data->LocalTree, CN_ENTER, root);
    notify(data->LocalTree, CN_ENTER, directory);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[0], (std::pair<MsgId, MsgParam>{WM_COMMAND, CMD_OPEN_HOST}));
    EXPECT_EQ(g_seen[1], (std::pair<MsgId, MsgParam>{UM_REFRESH, VIEW_LOCAL_FILES}));

    EXPECT_EQ(notify(data->HostTree, CN_REALLOCPSZ, host, 260), 0u);
    EXPECT_EQ(notify(data->HostTree, CN_REALLOCPSZ, host, 259), 1u);

    notify(data->RemoteFiles, CN_HELP, nullptr);
    ASSERT_FALSE(backend.helpPanelsShown.empty());
    EXPECT_EQ(backend.helpPanelsShown.back(), ID_REMOTEFILES);
}

} // namespace
