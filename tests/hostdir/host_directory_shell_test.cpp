// The host directory in the running program: loaded at start-up, reloaded on
// request, saved when the window closes.

#include "host_shell_support.h"

#include "hostdir/host_directory_files.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include <filesystem>

namespace {

std::string loadedStatus() {
    return loadString(STR_LOADING_HOST_DIRECTORY) + loadString(STR_SUCCESS);
}

using StoredHostDirectory = HostShell;

TEST_F(StoredHostDirectory, StartUpLoadsBothFilesAndReportsInTheFtpField) {
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]]");
    EXPECT_TRUE(data->HostTree->firstRecord()->isReadOnly());
    EXPECT_EQ(entry(3)->localDir, "/srv/archive");
    EXPECT_EQ(statusText(STATUS_FTP), loadedStatus());
    EXPECT_FALSE(loadString(STR_LOADING_HOST_DIRECTORY).empty());
}

TEST_F(StoredHostDirectory, AReloadReplacesEverythingMadeSinceByTheFiles) {
    select(2);
    auto extra = std::make_unique<HostRecord>();
    extra->name = "Made during the run";
    extra->kind = HOST_ENTRY;
    data->HostTree->insertRecord(std::move(extra), entry(2), true);
    entry(5)->name = "Renamed";

    post(UM_REFRESH, VIEW_HOST_DIRECTORY);
    ASSERT_TRUE(settle());
    EXPECT_EQ(hostTree(), "Servers/0[Unix/1[Archive/2] Mirrors/1[Copy/2]]");
    // Nothing of the old tree stays selected; as at any first start (the profile
    // keeps no open branches yet), the first host is.
    EXPECT_EQ(selectedHostRecord(data->HostTree), entry(3));
}

TEST_F(StoredHostDirectory, ClosingTheWindowSavesTheTreeWithItsChanges) {
    select(4);
    entry(4)->name = "Mirrors;old";
    data->KeepGroups = 0;
    auto listed = std::make_unique<HostRecord>();
    listed->name = "incoming";
    listed->kind = HOST_ENTRY;
    listed->autoAdded = 1;
    data->HostTree->insertRecord(std::move(listed), entry(3), true);

    closeWindow();
    EXPECT_EQ(fileContent(tempDir() + "/QORFTPG.ASC"),
              "1;0;Servers\n2;1;Unix\n4;1;Mirrors%3Bold\n\n");
    EXPECT_EQ(fileContent(tempDir() + "/QORFTPP.ASC"), KnownHosts);
}

class FirstStart : public ShellFixture {};

TEST_F(FirstStart, WithoutHostFilesTheShippedGroupsAreLoadedAndSavedAtClose) {
    const auto shipped = processValues().ResourceModule->dataFile("hosts/QORFTPG.ASC");
    ASSERT_TRUE(shipped.has_value());
    const std::vector<HostFileEntry> groups = readGroupFile(*shipped);
    ASSERT_FALSE(groups.empty());
    EXPECT_EQ(groups.front().fields.kind, HOST_TOP_GROUP);

    platform::ContainerRecord* first = data->HostTree->firstRecord();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(asHostRecord(first)->name, groups.front().fields.name);
    EXPECT_TRUE(first->isReadOnly());
    // A new host needs a group that is not at the top level to sit in.
    bool hasSubgroup = false;
    for (const HostFileEntry& group : groups) {
        hasSubgroup = hasSubgroup || group.fields.kind == HOST_SUBGROUP;
    }
    EXPECT_TRUE(hasSubgroup);
    EXPECT_EQ(statusText(STATUS_FTP), loadedStatus());

    closeWindow();
    EXPECT_EQ(fileContent(tempDir() + "/QORFTPG.ASC"), *shipped);
}

constexpr char ShippedOutline[] = "Servers/0[My servers/1] Public servers/0[Mirrors/1]";

// Files that hold no top-level group (the last one was deleted by an older run):
// nothing could be created in them, so the shipped groups come back first, and
// the files' entries follow without joining them by their ids.
class NoTopLevelGroup : public ShellFixture {
  protected:
    void configure() override {
        writeFile(tempDir() + "/QORFTPG.ASC", "5;2;Orphan\n\n");
        writeFile(tempDir() + "/QORFTPP.ASC",
                  "7;3;Lonely;h; ; ; ;1; ; ; \n8;5;Kept;k; ; ; ;1; ; ; \n\n");
    }
};

TEST_F(NoTopLevelGroup, TheShippedGroupsComeBackFirstAndTheEntriesFollow) {
    EXPECT_EQ(outline(data->HostTree), std::string(ShippedOutline) + " Orphan/1[Kept/2] Lonely/2");
    EXPECT_EQ(statusText(STATUS_FTP), loadedStatus());
}

class EmptyHostFiles : public ShellFixture {
  protected:
    void configure() override {
        writeFile(tempDir() + "/QORFTPG.ASC", "\n");
        writeFile(tempDir() + "/QORFTPP.ASC", "\n");
    }
};

TEST_F(EmptyHostFiles, LoadTheShippedGroups) {
    EXPECT_EQ(outline(data->HostTree), ShippedOutline);
}

// A group made on a host by an older run stands below that host in the files;
// it joins the group that holds the host instead of falling to the top level.
class GroupBelowAHost : public ShellFixture {
  protected:
    void configure() override {
        writeFile(tempDir() + "/QORFTPG.ASC", "1;0;Top\n2;1;Sub\n5;4;Made on a host\n\n");
        writeFile(tempDir() + "/QORFTPP.ASC",
                  "3;2;Host;h; ; ; ;1; ; ; \n4;3;Nested;n; ; ; ;1; ; ; \n"
                  "6;5;Inside;i; ; ; ;1; ; ; \n\n");
    }
};

TEST_F(GroupBelowAHost, JoinsItsNearestGroup) {
    EXPECT_EQ(outline(data->HostTree), "Top/0[Sub/1[Made on a host/1[Inside/2] Host/2[Nested/2]]]");
}

} // namespace
