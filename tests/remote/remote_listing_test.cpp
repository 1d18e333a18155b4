#include "remote/remote_fixture.h"

#include "ftp/ftp_library.h"
#include "hostdir/host_lookup.h"
#include "platform/record_order.h"
#include "remote/directory_cache.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <utime.h>

namespace {

using qorftp::test::writeFile;
namespace fs = std::filesystem;

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> namesOf(const std::vector<HostRecord*>& entries) {
    std::vector<std::string> names;
    for (const HostRecord* entry : entries) {
        names.push_back(entry->name);
    }
    return sorted(names);
}

// TMPDIR names the given directory (made here) while this lives.
class TemporaryDirectoryOverride {
  public:
    explicit TemporaryDirectoryOverride(const fs::path& directory) {
        fs::create_directories(directory);
        if (const char* previous = std::getenv("TMPDIR")) {
            m_previous = previous;
        }
        ::setenv("TMPDIR", directory.c_str(), 1);
    }
    ~TemporaryDirectoryOverride() {
        if (m_previous) {
            ::setenv("TMPDIR", m_previous->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

  private:
    std::optional<std::string> m_previous;
};

// The files the fixture puts in /pub, sorted; links are files until opened.
const std::vector<std::string> PubFiles = {
    "  two leading spaces.txt", "a->b",   "a:b",     "docs",     "latest",
    "name with blanks.txt",     "notes:", "old.txt", "plain.txt"};

// These tests read a Unix LIST from a real server; machine listings have
// tests of their own.
qorftp::test::FtpTestServer::Options withSecondUser() {
    qorftp::test::FtpTestServer::Options options;
    options.secondUser = "second";
    options.noMachineListings = true;
    return options;
}

class RemoteListing : public RemoteFixture {
  protected:
    RemoteListing() : RemoteFixture(withSecondUser()) {}

    void SetUp() override {
        RemoteFixture::SetUp();
        const fs::path pub = server.rootDir() / "pub";
        fs::create_directories(pub / "src");
        fs::create_directories(pub / "dir with spaces");
        writeFile(pub / "plain.txt", "hello\n");
        writeFile(pub / "name with blanks.txt", "blanks");
        writeFile(pub / ".hidden", "x");
        writeFile(pub / "notes:", "n");
        // Blanks around a name and an arrow in it are part of the name.
        writeFile(pub / "  two leading spaces.txt", "2");
        writeFile(pub / "a->b", "arrow");
        // A control character in a name: the server lists it, the program does not.
        writeFile(pub / "tab\tname", "t");
        fs::create_directories(pub / "bell\adir");
        writeFile(pub / "src" / "inner.txt", "inner");
        writeFile(pub / "dir with spaces" / "deep.txt", "deep");
        fs::create_symlink("src", pub / "docs");
        fs::create_symlink("plain.txt", pub / "latest");
        // Old files show a year instead of a time of day.
        for (const char* old : {"old.txt", "a:b"}) {
            writeFile(pub / old, "0123456789");
            const utimbuf when{826027200, 826027200}; // 1996-03-05 12:00 UTC
            ::utime((pub / old).c_str(), &when);
        }
    }

    platform::CDate today() const {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        return {0, 0, static_cast<std::uint16_t>(local.tm_year + 1900)};
    }

    // Enter on the row of that name, and what follows until all is done.
    void enterRow(const std::string& name) {
        for (platform::ContainerRecord* record : data->RemoteFiles->topLevelRecords()) {
            if (record->text() == name) {
                data->RemoteFiles->notify(platform::CN_ENTER, record);
                ASSERT_TRUE(settle());
                return;
            }
        }
        FAIL() << "no row " << name;
    }

    const FileRecord* remoteFile(const std::string& name) const {
        for (const platform::ContainerRecord* record : data->RemoteFiles->topLevelRecords()) {
            if (record->text() == name) {
                return dynamic_cast<const FileRecord*>(record);
            }
        }
        return nullptr;
    }
};

TEST_F(RemoteListing, FilesAndDirectoriesGoToTheListAndDirectoriesToTheHostTree) {
    HostRecord* host = addHost("/pub");
    listRemote();

    EXPECT_EQ(sorted(remoteFileNames()), PubFiles);
    const FileRecord* plain = remoteFile("plain.txt");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->size, 6u);
    EXPECT_EQ(plain->date.year, today().year);
    const FileRecord* old = remoteFile("old.txt");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->size, 10u);
    EXPECT_EQ(old->date, (platform::CDate{5, 3, 1996}));
    EXPECT_EQ(old->time, platform::CTime{});
    EXPECT_EQ(old->precision, platform::TimePrecision::None);
    EXPECT_EQ(plain->precision, platform::TimePrecision::Minutes);
    EXPECT_EQ(remoteFile("a:b")->date, (platform::CDate{5, 3, 1996}));
    EXPECT_TRUE(remoteFile("docs")->link);
    EXPECT_TRUE(remoteFile("latest")->link);

    // The way up first, then the directories (the one with a bell in its name
    // is left out), then the files.
    const std::vector<std::string> rows = remoteDirectoryRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], "..");
    EXPECT_EQ(sorted({rows[1], rows[2]}), (std::vector<std::string>{"dir with spaces", "src"}));
    const auto all = data->RemoteFiles->topLevelRecords();
    EXPECT_TRUE(std::is_partitioned(all.begin(), all.end(),
                                    [](const auto* record) { return asDirectoryRow(record); }));
    EXPECT_EQ(remoteFile("src")->date.year, today().year);

    EXPECT_EQ(namesOf(children(host)), (std::vector<std::string>{"dir with spaces", "src"}));
    for (const HostRecord* child : children(host)) {
        EXPECT_EQ(child->remoteDir, "/pub/" + child->name);
        EXPECT_EQ(child->autoAdded, 1u);
        EXPECT_EQ(child->kind, HOST_ENTRY);
        EXPECT_EQ(child->id, 0u);
        EXPECT_EQ(child->hostName, host->hostName);
        EXPECT_EQ(child->userId, host->userId);
        EXPECT_EQ(child->password, host->password);
        EXPECT_EQ(child->localDir, host->localDir);
        EXPECT_EQ(child->transferMode, host->transferMode);
    }
    EXPECT_EQ(data->RemoteFiles->title(), hostText() + "::/pub");
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_REMOTE_LISTING));
}

TEST_F(RemoteListing, SubdirectoriesJoinOnceAndOpeningOneListsIt) {
    HostRecord* host = addHost("/pub");
    listRemote();
    listRemote();
    ASSERT_EQ(children(host).size(), 2u) << "a second listing adds no entry twice";

    HostRecord* spaced = nullptr;
    for (HostRecord* child : children(host)) {
        if (child->name == "dir with spaces") {
            spaced = child;
        }
    }
    ASSERT_NE(spaced, nullptr);
    selectHost(spaced);
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"deep.txt"});
    EXPECT_EQ(data->RemoteFiles->title(), hostText() + "::/pub/dir with spaces");
    EXPECT_TRUE(children(spaced).empty());
}

// A host without a remote directory starts where the login starts; its
// subdirectories have relative paths, which must lead to the same places
// whatever directory the connection is in when they are opened.
TEST_F(RemoteListing, RelativeDirectoriesAreTakenBelowTheLoginDirectory) {
    writeFile(server.rootDir() / "top.txt", "top");
    HostRecord* host = addHost("");
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"top.txt"});
    HostRecord* pub = nullptr;
    for (HostRecord* child : children(host)) {
        if (child->name == "pub") {
            pub = child;
        }
    }
    ASSERT_NE(pub, nullptr);
    EXPECT_EQ(pub->remoteDir, "pub");
    selectHost(pub);
    listRemote();
    HostRecord* src = nullptr;
    for (HostRecord* child : children(pub)) {
        if (child->name == "src") {
            src = child;
        }
    }
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->remoteDir, "pub/src");
    selectHost(src);
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"inner.txt"});
    selectHost(host);
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"top.txt"})
        << "back at the login directory";
    selectHost(pub);
    listRemote();
    const std::vector<std::string> pubFiles = remoteFileNames();
    EXPECT_NE(std::find(pubFiles.begin(), pubFiles.end(), "plain.txt"), pubFiles.end());
    EXPECT_TRUE(ftpErrors.empty());
}

TEST_F(RemoteListing, TheTopHasNoWayUp) {
    for (const char* top : {"/", ""}) {
        addHost(top);
        listRemote();
        EXPECT_EQ(remoteDirectoryRows(), std::vector<std::string>{"pub"}) << top;
    }
}

// Enter on a directory row lists it and the host tree selects its entry;
// Backspace and ".." lead back up, past the host's own directory too.
TEST_F(RemoteListing, DirectoryRowsLeadDownAndUpAndTheTreeFollows) {
    HostRecord* host = addHost("/pub");
    listRemote();
    enterRow("src");
    EXPECT_EQ(data->RemoteFiles->title(), hostText() + "::/pub/src");
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"inner.txt"});
    const HostRecord* src = selectedHostRecord(data->HostTree);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(src->parentRecord(), host);
    EXPECT_EQ(src->remoteDir, "/pub/src");

    data->RemoteFiles->notifyKey(platform::ContainerKey::Parent, nullptr);
    ASSERT_TRUE(settle());
    EXPECT_EQ(selectedHostRecord(data->HostTree), host);
    EXPECT_EQ(sorted(remoteFileNames()), PubFiles);

    // Above the host's own directory the tree gains an entry of its own.
    enterRow("..");
    const HostRecord* top = selectedHostRecord(data->HostTree);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->remoteDir, "/");
    EXPECT_EQ(top->name, "/");
    EXPECT_EQ(top->autoAdded, 1u);
    EXPECT_EQ(top->userId, host->userId);
    EXPECT_EQ(data->RemoteFiles->title(), hostText() + "::/");
    EXPECT_EQ(remoteDirectoryRows(), std::vector<std::string>{"pub"});
    // Down again, the host's own entry is found, not made twice.
    enterRow("pub");
    EXPECT_EQ(selectedHostRecord(data->HostTree), host);
    std::map<std::string, int> entries;
    std::function<void(platform::ContainerRecord*)> count = [&](platform::ContainerRecord* parent) {
        for (platform::ContainerRecord* child = data->HostTree->firstChild(parent); child;
             child = data->HostTree->nextRecord(child)) {
            ++entries[asHostRecord(child)->remoteDir];
            count(child);
        }
    };
    count(nullptr);
    EXPECT_EQ(entries["/pub"], 1);
    EXPECT_EQ(entries["/"], 1);
    EXPECT_TRUE(ftpErrors.empty());
}

// A link is a file until it is opened: one that leads to a directory is
// entered, one that leads to a file downloads, one that leads nowhere fails
// with the server's reason.
TEST_F(RemoteListing, ALinkOpensAsWhatItLeadsTo) {
    fs::create_symlink("nowhere", server.rootDir() / "pub" / "gone");
    const std::string down = tempDir() + "/down";
    fs::create_directory(down);
    selectLocalDirectory(down);
    HostRecord* host = addHost("/pub");
    listRemote();

    enterRow("docs");
    EXPECT_EQ(data->RemoteFiles->title(), hostText() + "::/pub/docs");
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"inner.txt"});
    EXPECT_EQ(selectedHostRecord(data->HostTree)->parentRecord(), host);

    selectHost(host);
    listRemote();
    enterRow("latest");
    EXPECT_EQ(qorftp::test::readFile(down + "/latest"), "hello\n");
    EXPECT_EQ(selectedHostRecord(data->HostTree), host);
    EXPECT_EQ(data->RemoteFiles->title(), hostText() + "::/pub");

    enterRow("gone");
    EXPECT_FALSE(fs::exists(down + "/gone"));
    const std::string failed =
        loadString(STR_DOWNLOADING) + "gone" + loadString(STR_FAILURE) + ": 550";
    EXPECT_EQ(statusText(STATUS_FTP).substr(0, failed.size()), failed);
}

TEST_F(RemoteListing, ASecondListingStartedAtOnceSupersedesTheFirst) {
    addHost("/pub");
    post(UM_REFRESH, VIEW_REMOTE_FILES);
    post(UM_REFRESH, VIEW_REMOTE_FILES);
    ASSERT_TRUE(settle());
    EXPECT_EQ(sorted(remoteFileNames()), PubFiles);
}

TEST_F(RemoteListing, ClosingLeavesTheListUnfilled) {
    addHost("/pub");
    data->Closing = 1;
    listRemote();
    EXPECT_TRUE(remoteFileNames().empty());
}

TEST_F(RemoteListing, ASecondListingOfTheSameEntryTrustsTheCache) {
    addHost("/pub");
    listRemote();
    // Moving the connection behind the program's back shows whether the second
    // listing changes directory: it does not, so it lists where the connection is.
    ASSERT_EQ(ftpChangeDir(hostText(), server.user(), server.password(), "", "/pub/src"), 0);
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"inner.txt"});
}

// Another host text for the same server, or another user id on the same host
// text: another login, another connection, still in its login directory (which
// holds nothing but directories) until it changes to /pub itself.
TEST_F(RemoteListing, EveryLoginChangesDirectoryOnItsOwn) {
    addHost("/pub");
    listRemote();
    const struct {
        std::string hostName;
        std::string userId;
    } logins[] = {
        {"ftp://localhost:" + std::to_string(server.port()), server.user()},
        {hostText(), "second"},
    };
    for (const auto& login : logins) {
        addHost("/pub", 1, login.hostName)->userId = login.userId;
        listRemote();
        EXPECT_EQ(sorted(remoteFileNames()), PubFiles) << login.hostName << " " << login.userId;
    }
}

// Two logins that run the same characters together differently are two
// connections, so two cache entries, wherever the split falls.
TEST(DirectoryCacheKeys, LoginsThatSplitTheSameCharactersOtherwiseKeepApart) {
    const struct {
        const char* host;
        const char* userId;
        const char* password;
        const char* account;
    } logins[] = {
        {"h", "ab", "c", ""}, {"h", "a", "bc", ""}, {"ha", "b", "c", ""},
        {"h", "abc", "", ""}, {"h", "", "abc", ""}, {"h", "ab", "", "c"},
    };
    std::set<std::string> keys;
    for (const auto& login : logins) {
        const std::string key =
            directoryCacheKey(login.host, login.userId, login.password, login.account);
        EXPECT_TRUE(keys.insert(key).second)
            << login.host << "|" << login.userId << "|" << login.password << "|" << login.account;
    }
}

// A size past 4 GiB stays whole from the listing to the list.
TEST_F(RemoteListing, AFiveGibFileShowsItsWholeSize) {
    const fs::path big = server.rootDir() / "big";
    fs::create_directories(big);
    writeFile(big / "huge.iso", "");
    fs::resize_file(big / "huge.iso", 5368709120ull); // sparse
    addHost("/big");
    listRemote();
    const FileRecord* huge = remoteFile("huge.iso");
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->size, 5368709120ull);
}

TEST_F(RemoteListing, AFailedChangeOfDirectoryLeavesTheListEmptyAndShowsTheError) {
    addHost("/pub");
    listRemote();
    ASSERT_FALSE(remoteFileNames().empty());
    addHost("/missing");
    listRemote();
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(data->RemoteFiles->title(), hostText() + "::/missing");
    // What failed, with the server's own reply.
    const std::string failed = loadString(STR_REMOTE_LISTING) + loadString(STR_FAILURE) + ": 550 ";
    EXPECT_EQ(statusText(STATUS_FTP).substr(0, failed.size()), failed);
    EXPECT_GT(statusText(STATUS_FTP).size(), failed.size());
    EXPECT_EQ(ftpErrors, std::vector<platform::MsgParam>{FTP_ERR_REFUSED});
}

TEST_F(RemoteListing, WithoutASelectedEntryTheListIsEmptiedAndTheTitleKept) {
    addHost("/pub");
    listRemote();
    const std::string title = data->RemoteFiles->title();
    data->HostTree->setSelected(data->HostTree->firstSelected(), false);
    ASSERT_EQ(data->HostTree->firstSelected(), nullptr);
    listRemote();
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(data->RemoteFiles->title(), title);
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_REMOTE_LISTING, {}, 0));
}

TEST_F(RemoteListing, TheListingFileIsRemovedUnlessItIsKept) {
    const fs::path temp = fs::path(tempDir()) / "tmp";
    const TemporaryDirectoryOverride tmpdir(temp);
    auto listingFiles = [&] {
        std::vector<fs::path> files;
        for (const auto& item : fs::directory_iterator(temp)) {
            files.push_back(item.path());
        }
        return files;
    };

    addHost("/pub");
    listRemote();
    EXPECT_TRUE(listingFiles().empty());

    processValues().KeepListingFile = 1;
    listRemote();
    const auto kept = listingFiles();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(qorftp::test::readFile(kept[0]).find("plain.txt"), std::string::npos);
}

// A directory large enough that its listing arrives in many pieces and reaches
// the list in several batches, with subdirectories among the files.
void fillLargeDirectory(const fs::path& directory) {
    fs::create_directories(directory);
    for (int i = 0; i < 5000; ++i) {
        writeFile(directory / ("file-" + std::to_string(i) + ".txt"), "");
    }
    for (int i = 0; i < 30; ++i) {
        fs::create_directories(directory / ("dir-" + std::to_string(i)));
    }
}

// Every line of the server's listing, in batches: each file in the list (by
// name, the order while no column is chosen), each directory in the tree.
TEST_F(RemoteListing, ALargeListingShowsEveryFileByNameAndEverySubdirectory) {
    fillLargeDirectory(server.rootDir() / "large");
    processValues().KeepListingFile = 1;
    const fs::path temp = fs::path(tempDir()) / "tmp";
    const TemporaryDirectoryOverride tmpdir(temp);
    HostRecord* host = addHost("/large");
    listRemote();

    // The kept listing file holds the lines as the server sent them.
    std::vector<std::string> files;
    std::vector<std::string> directories;
    std::istringstream lines(qorftp::test::readFile(fs::directory_iterator(temp)->path()));
    for (std::string line; std::getline(lines, line);) {
        const std::string name = line.substr(line.rfind(' ') + 1);
        (line.front() == 'd' ? directories : files).push_back(name);
    }
    ASSERT_EQ(files.size(), 5000u);
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return platform::compareNames(a, b) < 0;
    });
    EXPECT_EQ(remoteFileNames(), files);
    EXPECT_EQ(namesOf(children(host)), sorted(directories));
    EXPECT_EQ(directories.size(), 30u);
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_REMOTE_LISTING));
}

qorftp::test::FtpTestServer::Options cutListings() {
    qorftp::test::FtpTestServer::Options options;
    options.cutListingsAfter = 150000; // well past the first batch of files
    return options;
}

class BrokenRemoteListing : public RemoteFixture {
  protected:
    BrokenRemoteListing() : RemoteFixture(cutListings()) {}
};

TEST_F(BrokenRemoteListing, AListingThatBreaksHalfwayLeavesTheListEmptyAndTheTreeAsItWas) {
    fillLargeDirectory(server.rootDir() / "large");
    HostRecord* host = addHost("/large");
    listRemote();
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_TRUE(children(host).empty());
    const std::string failed = loadString(STR_REMOTE_LISTING) + loadString(STR_FAILURE);
    EXPECT_EQ(statusText(STATUS_FTP).substr(0, failed.size()), failed);
    EXPECT_EQ(ftpErrors.size(), 1u);
}

} // namespace

namespace {

qorftp::test::FtpTestServer::Options silentServer() {
    qorftp::test::FtpTestServer::Options options;
    options.silent = true;
    return options;
}

// A server that takes the connection and never says a word.
class SilentRemoteServer : public RemoteFixture {
  protected:
    SilentRemoteServer() : RemoteFixture(silentServer()) {
        // Long enough that only the user's cancel ends the wait.
        ::setenv("QORFTP_FTP_REPLY_TIMEOUT_MS", "120000", 1);
    }
    ~SilentRemoteServer() override { ::unsetenv("QORFTP_FTP_REPLY_TIMEOUT_MS"); }
    const platform::TransferBar& bar() const { return processValues().FrameWindow->transferBar(); }
};

TEST_F(SilentRemoteServer, CancelEndsTheWaitAndTheFailureNamesItsHostOverAnotherHostsListing) {
    qorftp::test::FtpTestServer good;
    writeFile(good.rootDir() / "a.txt", "listed");
    HostRecord* other = addHost("/", 1, "ftp://" + good.host());
    other->password = good.password();
    listRemote();
    ASSERT_EQ(remoteFileNames(), std::vector<std::string>{"a.txt"});

    addHost("/");
    post(UM_REFRESH, VIEW_REMOTE_FILES);
    // While the listing waits for the server, the bar offers Cancel (and Esc).
    ASSERT_TRUE(waitFor([&] { return bar().shown; }));
    EXPECT_EQ(bar().cancelCommand, CMD_CANCEL_TRANSFERS);
    EXPECT_EQ(bar().permille, -1);
    // A cancel reaches the calls running when it comes: until this one runs, again.
    while (!settle(std::chrono::milliseconds(200))) {
        command(CMD_CANCEL_TRANSFERS);
    }
    EXPECT_EQ(ftpErrors, std::vector<platform::MsgParam>{FTP_ERR_ABORTED});
    EXPECT_EQ(statusText(STATUS_FTP), loadString(STR_REMOTE_LISTING) + loadString(STR_FAILURE) +
                                          ": " + loadString(ftpErrorStringId(FTP_ERR_ABORTED)) +
                                          " (" + hostText() + ")");
    EXPECT_FALSE(bar().shown);
}

} // namespace
