// Saving the host tree into the two files of the current directory.

#include "host_tree_fixture.h"

#include "hostdir/host_directory_files.h"
#include "hostdir/host_lookup.h"
#include "shell/main_window_data.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

class HostSave : public HostTreeFixture {
  protected:
    void SetUp() override {
        HostTreeFixture::SetUp();
        data.HostTree = tree.get();
    }

    // Top > Sub > Manual > Listed (added by the remote listing) > Below (made by the user).
    void buildTreeWithListedEntries() {
        HostRecord* top = add(nullptr, HOST_TOP_GROUP, "Top");
        HostRecord* sub = add(top, HOST_SUBGROUP, "Sub");
        HostRecord* manual = add(sub, HOST_ENTRY, "Manual");
        manual->hostName = "ftp.example.org";
        HostRecord* listed = add(manual, HOST_ENTRY, "Listed");
        listed->autoAdded = 1;
        listed->hostName = "ftp.example.org";
        listed->remoteDir = "/pub";
        add(listed, HOST_ENTRY, "Below");
        add(sub, HOST_ENTRY, "Last");
    }

    MainWindowData data;
};

TEST_F(HostSave, WithoutKeepGroupsListedEntriesAreLeftOutAndIdsHaveNoGaps) {
    buildTreeWithListedEntries();
    data.KeepGroups = 0;
    ASSERT_TRUE(saveHostDirectory(&data));

    EXPECT_EQ(fileContent(GroupFileName), "1;0;Top\n2;1;Sub\n\n");
    EXPECT_EQ(fileContent(HostFileName), "3;2;Manual;ftp.example.org; ; ; ;0; ; ; \n"
                                         "4;0;Below; ; ; ; ;0; ; ; \n"
                                         "5;2;Last; ; ; ; ;0; ; ; \n\n");
}

TEST_F(HostSave, WithKeepGroupsListedEntriesAreSavedAndComeBackAsOrdinaryHosts) {
    buildTreeWithListedEntries();
    data.KeepGroups = 1;
    ASSERT_TRUE(saveHostDirectory(&data));

    EXPECT_EQ(fileContent(HostFileName), "3;2;Manual;ftp.example.org; ; ; ;0; ; ; \n"
                                         "4;3;Listed;ftp.example.org;/pub; ; ;0; ; ; \n"
                                         "5;4;Below; ; ; ; ;0; ; ; \n"
                                         "6;2;Last; ; ; ; ;0; ; ; \n\n");
    tree->removeAll();
    load(fileContent(GroupFileName), fileContent(HostFileName));
    EXPECT_EQ(outline(tree.get()), "Top/0[Sub/1[Manual/2[Listed/2[Below/2]] Last/2]]");
    EXPECT_EQ(findHostRecord(tree.get(), nullptr, 4)->autoAdded, 0u);
}

// A quick connect session is not kept, nor the directories found below it, even
// while remote directories are kept; the entries after it keep their numbers
// without a gap.
TEST_F(HostSave, AQuickConnectSessionAndWhatWasFoundBelowItAreNeverSaved) {
    HostRecord* top = add(nullptr, HOST_TOP_GROUP, "Top");
    HostRecord* session = add(top, HOST_ENTRY, "ftp://alice@example.org");
    session->quickSession = 1;
    HostRecord* found = add(session, HOST_ENTRY, "pub");
    found->quickSession = 1;
    found->autoAdded = 1;
    add(top, HOST_ENTRY, "Kept");
    data.KeepGroups = 1;
    ASSERT_TRUE(saveHostDirectory(&data));

    EXPECT_EQ(fileContent(GroupFileName), "1;0;Top\n\n");
    EXPECT_EQ(fileContent(HostFileName), "2;1;Kept; ; ; ; ;0; ; ; \n\n");
}

TEST_F(HostSave, BothFilesAreReplacedAndReadableOnlyByTheOwner) {
    writeFile(GroupFileName, "old groups\n");
    writeFile(HostFileName, "old hosts\n");
    ::chmod(GroupFileName, 0644);
    add(nullptr, HOST_TOP_GROUP, "Top");
    ASSERT_TRUE(saveHostDirectory(&data));

    EXPECT_EQ(fileContent(GroupFileName), "1;0;Top\n\n");
    EXPECT_EQ(fileContent(HostFileName), "\n");
    for (const char* name : {GroupFileName, HostFileName}) {
        struct stat info {};
        ASSERT_EQ(::stat(name, &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

// Tests run as root, which ignores file modes: the failures are made otherwise.
struct FailureCase {
    const char* what;
    std::function<void()> arrange;
    std::function<void()> restore;
};

TEST_F(HostSave, WhenEitherFileCannotBeWrittenNeitherChanges) {
    rlimit previousLimit{};
    ::getrlimit(RLIMIT_FSIZE, &previousLimit);
    const FailureCase cases[] = {
        {"a directory at the host file's name",
         [] {
             std::filesystem::remove(HostFileName);
             std::filesystem::create_directory(HostFileName);
         },
         [] { std::filesystem::remove(HostFileName); }},
        {"a directory at the group file's name",
         [] {
             std::filesystem::remove(GroupFileName);
             std::filesystem::create_directory(GroupFileName);
         },
         [] { std::filesystem::remove(GroupFileName); }},
        {"a current directory that was removed",
         [this] {
             std::filesystem::create_directory(tempDir() + "/gone");
             std::filesystem::current_path(tempDir() + "/gone");
             std::filesystem::remove(tempDir() + "/gone");
         },
         [this] { std::filesystem::current_path(tempDir()); }},
        // The small group file can be written, the large host file cannot.
        {"a file size limit below the host file's size",
         [] {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit{};
             ::getrlimit(RLIMIT_FSIZE, &limit);
             limit.rlim_cur = 64;
             ::setrlimit(RLIMIT_FSIZE, &limit);
         },
         [&previousLimit] {
             ::setrlimit(RLIMIT_FSIZE, &previousLimit);
             std::signal(SIGXFSZ, SIG_DFL);
         }},
    };
    HostRecord* top = add(nullptr, HOST_TOP_GROUP, "Top");
    HostRecord* host = add(top, HOST_ENTRY, "Host");
    host->account = std::string(200, 'a');

    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(GroupFileName, "1;0;Old group\n\n");
        writeFile(HostFileName, "2;1;Old host; ; ; ; ;0; ; ; \n\n");
        const std::string groupsBefore = fileContent(GroupFileName);
        const std::string hostsBefore = fileContent(HostFileName);
        c.arrange();
        const bool saved = saveHostDirectory(&data);

        EXPECT_FALSE(saved);
        // A name that the case turned into a directory has no content to keep.
        const std::string groupPath = tempDir() + "/" + GroupFileName;
        const std::string hostPath = tempDir() + "/" + HostFileName;
        if (std::filesystem::is_regular_file(groupPath)) {
            EXPECT_EQ(fileContent(groupPath), groupsBefore);
        }
        if (std::filesystem::is_regular_file(hostPath)) {
            EXPECT_EQ(fileContent(hostPath), hostsBefore);
        }
        for (const auto& entry : std::filesystem::directory_iterator(tempDir())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == GroupFileName || name == HostFileName) << "left behind: " << name;
        }
        c.restore();
    }
}

} // namespace
