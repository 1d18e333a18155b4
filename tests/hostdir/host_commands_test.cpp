// Delete, open the host and set the local directory, in the running program.

#include "host_shell_support.h"
#include "shell/command_ids.h"

#include "hostdir/host_commands.h"
#include "local/local_strings.h"
#include "platform/toolkit.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <filesystem>

namespace {

using HostDelete = HostShell;

// Record 2 is the Unix group. With SecurityOn at 0 no box appears, and Archive goes with Unix,
// leaving three of the five records.
TEST_F(HostDelete, WithoutSecurityTheEntryGoesAtOnceWithEverythingBelowIt) {
    data->SecurityOn = 0;
    select(2);
    command(CMD_DELETE_HOST_ENTRY);
    EXPECT_TRUE(backend.messageBoxes.empty());
    EXPECT_EQ(hostTree(), "Servers/0[Mirrors/1[Copy/2]]");
    EXPECT_EQ(data->HostTree->recordCount(), 3u);
}

// The menu bar refuses what the context menu does not offer: without a top-level
// group nothing could be created again.
TEST_F(HostDelete, ATopLevelGroupIsNeverDeleted) {
    // Both settings of SecurityOn are tried, and the status text is cleared each time, so the
    // expectation shows that this very command wrote it.
    for (const std::uint32_t security : {0u, 1u}) {
        data->SecurityOn = security;
        select(1);
        setStatusText(STATUS_LOCAL, "");
        command(CMD_DELETE_HOST_ENTRY);
        EXPECT_TRUE(backend.messageBoxes.empty());
        EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]]");
        EXPECT_EQ(statusText(STATUS_LOCAL), loadString(STR_TOP_GROUP_STAYS)) << "says why";
    }
}

// A group goes only into a group: on a host at the top, the command says so.
TEST_F(HostDelete, ANewGroupOnATopLevelHostSaysWhereGroupsGo) {
    // A host inserted with a null parent sits at the top beside Servers, outside any group.
    auto host = std::make_unique<HostRecord>();
    host->kind = HOST_ENTRY;
    host->name = "Loose";
    auto* loose = data->HostTree->insertRecord(std::move(host), nullptr, true);
    data->HostTree->setSelected(loose, true);
    command(CMD_NEW_GROUP);
    // No dialog may open; the refusal shows only in the status line.
    EXPECT_TRUE(backend.dialogsShown.empty());
    EXPECT_EQ(statusText(STATUS_LOCAL), loadString(STR_NEW_GROUP_NEEDS_GROUP));
}

TEST_F(HostDelete, WithSecurityOnlyAYesDeletes) {
    data->SecurityOn = 1;
    select(4);
    // Queued before the command so that the confirmation box gets this answer; No must leave the
    // tree as it was.
    backend.queueMessageBoxAnswer(platform::MBID_NO);
    command(CMD_DELETE_HOST_ENTRY);
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    EXPECT_EQ(backend.messageBoxes[0].title, loadString(STR_TITLE));
    EXPECT_EQ(backend.messageBoxes[0].text, loadString(STR_DELETE_HOST_ENTRY));
    EXPECT_FALSE(backend.messageBoxes[0].text.empty());
    // With MB_YESNO the second button is No, so No is the default answer.
    EXPECT_EQ(backend.messageBoxes[0].style,
              platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2);
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]]");

    backend.queueMessageBoxAnswer(platform::MBID_YES);
    command(CMD_DELETE_HOST_ENTRY);
    // The second command asks again, so there are two boxes in all, and Yes removes Mirrors
    // together with Copy below it.
    EXPECT_EQ(backend.messageBoxes.size(), 2u);
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2]]");
}

TEST_F(HostDelete, NothingSelectedNothingAsked) {
    data->SecurityOn = 1;
    // With no host selected, no question is asked and all five records stay.
    select(0);
    command(CMD_DELETE_HOST_ENTRY);
    EXPECT_TRUE(backend.messageBoxes.empty());
    EXPECT_EQ(data->HostTree->recordCount(), 5u);
}

// Records the view codes of UM_REFRESH instead of starting the workers, whose
// listings of made-up hosts are none of these tests' business.
std::vector<platform::MsgParam> g_refreshes;
// Holds the client window's own procedure while recordingClientProc replaces it; every message
// except UM_REFRESH is passed on to it.
platform::WindowProc g_clientProc = nullptr;

platform::MsgParam recordingClientProc(platform::WindowHandle window, platform::MsgId id,
                                       platform::MsgParam mp1, platform::MsgParam mp2) {
    if (id == UM_REFRESH) {
        g_refreshes.push_back(mp1);
        return 0;
    }
    return g_clientProc(window, id, mp1, mp2);
}

// Gives the texts of the direct children in the order childRecords yields them; used to show that
// a record was found again rather than added.
std::vector<std::string> childNames(const platform::ContainerRecord* record) {
    std::vector<std::string> names;
    for (const platform::ContainerRecord* child : record->childRecords()) {
        names.emplace_back(child->text());
    }
    return names;
}

// A local tree the test builds from real directories: the root, one volume
// (the temporary directory, as a mount point) and directories below it.
class HostLocalSide : public HostShell {
  protected:
    // The shell is settled first, then the local tree is emptied, so these tests see only the
    // records built here.
    void SetUp() override {
        HostShell::SetUp();
        if (HasFatalFailure()) {
            return; // the shell did not start
        }
        ASSERT_TRUE(settle());
        platform::Container* tree = data->LocalTree;
        tree->removeAll();
        // The root has an empty path and the volume a trailing slash; the directories below carry
        // their real paths without one.
        root = addDir(nullptr, "Computer", "", LOCAL_ROOT);
        volume = addDir(root, "temp", tempDir() + "/", LOCAL_DRIVE);
        LocalDirRecord* parent = volume;
        std::string path = tempDir();
        // Each directory is made on disk as well as in the tree, so the commands find it there;
        // chain is filled from the outermost to the innermost.
        for (const char* name : {"srv", "ftp", "in"}) {
            path += std::string("/") + name;
            std::filesystem::create_directory(path);
            parent = addDir(parent, name, path, LOCAL_DIRECTORY);
            chain.push_back(parent);
        }
        g_refreshes.clear();
        // From here on UM_REFRESH is recorded instead of starting workers; TearDown puts the old
        // procedure back.
        g_clientProc = processValues().ClientWindow->proc();
        processValues().ClientWindow->setProc(recordingClientProc);
    }
    void TearDown() override {
        // Empty when SetUp stopped before the swap, and then there is nothing to restore.
        if (g_clientProc) {
            processValues().ClientWindow->setProc(g_clientProc);
            g_clientProc = nullptr;
        }
        HostShell::TearDown();
    }

    LocalDirRecord* addDir(LocalDirRecord* parent, std::string_view name, std::string path,
                           LocalDirKind kind) {
        // The cast holds because the record inserted is always a LocalDirRecord.
        return static_cast<LocalDirRecord*>(data->LocalTree->insertRecord(
            std::make_unique<LocalDirRecord>(name, std::move(path), kind), parent, true));
    }

    std::vector<platform::MsgParam> refreshesPosted() {
        // Posted messages reach the window procedure only when dispatched, so pending ones are
        // processed before g_refreshes is read.
        platform::WindowSystem::instance().processPending();
        return g_refreshes;
    }

    LocalDirRecord* root = nullptr;
    LocalDirRecord* volume = nullptr;
    std::vector<LocalDirRecord*> chain; // srv, ftp, in
};

// Every record above "in" is expanded so that "in" can be shown, "in" itself stays collapsed, and
// the local files are refreshed before the remote ones.
TEST_F(HostLocalSide, OpenHostSelectsItsLocalDirectoryAndListsBothSides) {
    entry(3)->localDir = chain[2]->path();
    select(3);
    command(CMD_OPEN_HOST);

    EXPECT_EQ(data->LocalTree->firstSelected(), chain[2]);
    for (LocalDirRecord* above : {root, volume, chain[0], chain[1]}) {
        EXPECT_TRUE(above->isExpanded()) << above->path();
    }
    EXPECT_FALSE(chain[2]->isExpanded());
    EXPECT_EQ(refreshesPosted(),
              (std::vector<platform::MsgParam>{VIEW_LOCAL_FILES, VIEW_REMOTE_FILES}));
}

// However the directory was stored and whether or not the start-up scan put it
// into the tree, an existing directory is found (or added) and listed.
TEST_F(HostLocalSide, OpenHostListsItsLocalDirectoryWhereverTheTreeLacksIt) {
    namespace fs = std::filesystem;
    // .hidden and linked are made after SetUp, so the tree lacks them until the command adds them.
    fs::create_directory(tempDir() + "/srv/.hidden");
    fs::create_directory_symlink(tempDir() + "/srv/ftp", tempDir() + "/linked");
    struct Case {
        const char* what;
        std::string localDir;
        std::string shownPath; // of the selected record afterwards
        std::string parentPath;
    };
    // tempDir() without its slash finds the volume, whose parent, the root, has an empty path.
    // linked keeps its own path under the volume instead of becoming srv/ftp, while
    // srv/./ftp/../ftp comes out as ftp itself.
    const Case cases[] = {
        {"a trailing slash", chain[1]->path() + "/", chain[1]->path(), chain[0]->path()},
        {"a volume's mount point without its slash", tempDir(), tempDir() + "/", ""},
        {"a hidden directory", tempDir() + "/srv/.hidden", tempDir() + "/srv/.hidden",
         chain[0]->path()},
        {"a directory reached through a link", tempDir() + "/linked", tempDir() + "/linked",
         tempDir() + "/"},
        {"a directory made after the scan, two levels deep", tempDir() + "/srv/ftp/in/new/deeper",
         tempDir() + "/srv/ftp/in/new/deeper", tempDir() + "/srv/ftp/in/new"},
        {"dots in the path", tempDir() + "/srv/./ftp/../ftp", chain[1]->path(), chain[0]->path()},
    };
    // Made after the table and before any command, so it exists on disk but not in the tree.
    fs::create_directories(tempDir() + "/srv/ftp/in/new/deeper");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_refreshes.clear();
        entry(3)->localDir = c.localDir;
        select(3);
        command(CMD_OPEN_HOST);
        const auto* shown = dynamic_cast<LocalDirRecord*>(data->LocalTree->firstSelected());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->path(), c.shownPath);
        const auto* parent = dynamic_cast<LocalDirRecord*>(shown->parentRecord());
        ASSERT_NE(parent, nullptr);
        EXPECT_EQ(parent->path(), c.parentPath);
        // Walks up to the root, whose parent is null, checking that every ancestor is expanded.
        for (const platform::ContainerRecord* above = parent; above;
             above = above->parentRecord()) {
            EXPECT_TRUE(above->isExpanded());
        }
        EXPECT_EQ(refreshesPosted(),
                  (std::vector<platform::MsgParam>{VIEW_LOCAL_FILES, VIEW_REMOTE_FILES}));
    }
    // Found again, not added twice.
    EXPECT_EQ(childNames(chain[0]), (std::vector<std::string>{"ftp", ".hidden"}));
}

TEST_F(HostLocalSide, AMissingLocalDirectoryIsNamedAndTheServerSideStillOpens) {
    // chain[0] is selected beforehand, and each missing path must leave it selected and collapsed,
    // refresh only the remote side and name the path after the message.
    data->LocalTree->setSelected(chain[0], true);
    for (const std::string& missing :
         {tempDir() + "/elsewhere", chain[2]->path() + "/gone/deeper"}) {
        SCOPED_TRACE(missing);
        g_refreshes.clear();
        entry(3)->localDir = missing;
        select(3);
        command(CMD_OPEN_HOST);
        EXPECT_EQ(data->LocalTree->firstSelected(), chain[0]);
        EXPECT_FALSE(chain[0]->isExpanded());
        EXPECT_EQ(refreshesPosted(), std::vector<platform::MsgParam>{VIEW_REMOTE_FILES});
        EXPECT_EQ(statusText(STATUS_LOCAL), loadString(STR_LOCAL_DIRECTORY_MISSING) + missing);
    }
    EXPECT_EQ(childNames(chain[2]), std::vector<std::string>{});
}

TEST_F(HostLocalSide, OpenHostWithoutALocalDirectoryListsTheServerSideOnly) {
    data->LocalTree->setSelected(chain[0], true);
    // Record 5 is the Copy host; with an empty localDir the local selection stays as it was.
    entry(5)->localDir.clear();
    select(5);
    command(CMD_OPEN_HOST);
    EXPECT_EQ(data->LocalTree->firstSelected(), chain[0]);
    EXPECT_EQ(refreshesPosted(), std::vector<platform::MsgParam>{VIEW_REMOTE_FILES});
}

TEST_F(HostLocalSide, OpenHostDoesNothingForAGroupOrWithoutASelection) {
    data->LocalTree->setSelected(chain[0], true);
    // Record 2 is a group and 0 means nothing is selected; neither may move the local selection or
    // post a refresh.
    for (const std::uint32_t selected : {2u, 0u}) {
        entry(3)->localDir = chain[1]->path();
        select(selected);
        command(CMD_OPEN_HOST);
        EXPECT_EQ(data->LocalTree->firstSelected(), chain[0]);
        EXPECT_TRUE(refreshesPosted().empty());
    }
}

TEST_F(HostLocalSide, SetLocalDirectoryCopiesADriveOrDirectoryPathIntoAHost) {
    struct Case {
        const char* what;
        LocalDirRecord* local;
        std::uint32_t host;
        std::string expected; // the host's localDir afterwards
    };
    // Each case starts from /srv/archive in record 3. For the root, that value must survive; for
    // record 2, a group, the empty result means nothing was written.
    const Case cases[] = {
        {"a volume keeps its trailing slash", volume, 3, tempDir() + "/"},
        {"a directory", chain[2], 3, chain[2]->path()},
        {"the root is no directory", root, 3, "/srv/archive"},
        {"a group takes no directory", chain[1], 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        entry(3)->localDir = "/srv/archive";
        data->LocalTree->setSelected(c.local, true);
        select(c.host);
        command(CMD_SET_HOST_LOCAL_DIR);
        EXPECT_EQ(entry(c.host)->localDir, c.expected);
    }
}

TEST_F(HostLocalSide, SetLocalDirectoryRefusesAPathLongerThanTheField) {
    // The path is tempDir(), a slash and 255 d's, so it passes 259 characters whenever tempDir()
    // has at least 4; the ASSERT checks this because tempDir() varies.
    const std::string longPath = tempDir() + "/" + std::string(255, 'd');
    LocalDirRecord* deep = addDir(volume, std::string(255, 'd'), longPath, LOCAL_DIRECTORY);
    ASSERT_GT(longPath.size(), 259u);
    data->LocalTree->setSelected(deep, true);
    select(3);
    command(CMD_SET_HOST_LOCAL_DIR);
    EXPECT_EQ(entry(3)->localDir, "/srv/archive"); // never cut into another path
}

TEST_F(HostLocalSide, SetLocalDirectoryNeedsBothSelections) {
    // Each half leaves one side without a selection, and either way the fixture's /srv/archive
    // stays.
    select(3);
    command(CMD_SET_HOST_LOCAL_DIR); // nothing selected in the local tree
    EXPECT_EQ(entry(3)->localDir, "/srv/archive");
    data->LocalTree->setSelected(chain[0], true);
    select(0);
    command(CMD_SET_HOST_LOCAL_DIR);
    EXPECT_EQ(entry(3)->localDir, "/srv/archive");
}

} // namespace
