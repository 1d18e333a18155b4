// Folder transfers as the user runs them in the window: a host tree folder
// down and a local tree folder up, followed in the status line, the bar and
// the log; a cancel in the middle that the next download resumes; a remote
// folder deleted with what it holds after a question that counts it; and a
// folder queued as one item per file, which the transfer list then moves.

#include "remote/remote_fixture.h"
#include "remote/site_tree.h"

#include "local/records.h"
#include "platform/toolkit.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/existing_file_choice.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "transfer/transfer_item.h"
#include "transfer/transfer_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using qorftp::test::FtpTestServer;
using qorftp::test::hiddenFiles;
using qorftp::test::makeSite;
using qorftp::test::readFile;
using qorftp::test::treeOf;
namespace fs = std::filesystem;

class FolderTransfers : public RemoteFixture {
  protected:
    explicit FolderTransfers(const FtpTestServer::Options& options = {}) : RemoteFixture(options) {}

    void SetUp() override {
        RemoteFixture::SetUp();
        pub = server.rootDir() / "pub";
        makeSite(pub);
        local = fs::path(tempDir()) / "local";
        fs::create_directories(local);
    }

    bool logHas(const std::string& part) const {
        const auto& lines = processValues().FrameWindow->logPane().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const platform::LogLine& line) {
            return line.text.find(part) != std::string::npos;
        });
    }

    fs::path pub;
    fs::path local;
};

TEST_F(FolderTransfers, AHostFolderGoesDownAndALocalFolderGoesUpWholeAndFollowed) {
    data->Connections = 3;
    addHost("/pub/site");
    selectLocalDirectory(local.string());
    command(CMD_DOWNLOAD_FOLDER);
    ASSERT_TRUE(settle());

    EXPECT_EQ(treeOf(local / "site"), treeOf(pub / "site"));
    EXPECT_TRUE(logHas("Downloading folder site - 7 of 7 files"));
    EXPECT_TRUE(logHas("Download of site/names with blanks/Grüße, 日本.txt done"));
    EXPECT_TRUE(logHas("Download of site/deep/1/2/3/leaf.txt done"));
    EXPECT_EQ(refreshes, (std::vector<platform::MsgParam>{VIEW_LOCAL_FILES}));

    fs::create_directories(server.rootDir() / "up");
    addHost("/up");
    selectLocalDirectory((local / "site").string());
    command(CMD_UPLOAD_FOLDER);
    ASSERT_TRUE(settle());

    EXPECT_EQ(treeOf(server.rootDir() / "up" / "site"), treeOf(pub / "site"));
    EXPECT_TRUE(logHas("Uploading folder site - 7 of 7 files"));
    EXPECT_TRUE(logHas("Upload of site/big.bin done"));
}

// Directory rows among the selected rows of a file list: Enter, Download,
// Upload, Queue and Delete take each directory whole.
TEST_F(FolderTransfers, SelectedDirectoryRowsGoWholeWithTheFilesBesideThem) {
    data->Connections = 2;
    addHost("/pub");
    selectLocalDirectory(local.string());
    // Enter among several selected rows moves them all instead of opening the directory.
    platform::ContainerRecord* site = selectFiles(data->RemoteFiles, {"site/", "notes.txt"});
    data->RemoteFiles->notify(platform::CN_ENTER, site);
    ASSERT_TRUE(settle());
    EXPECT_EQ(treeOf(local / "site"), treeOf(pub / "site"));
    EXPECT_EQ(readFile(local / "notes.txt"), "picked on its own\n");
    EXPECT_TRUE(logHas("Downloading site, notes.txt - 8 of 8 files"));

    fs::create_directories(server.rootDir() / "up");
    addHost("/up");
    selectFiles(data->LocalFiles, {"site/", "notes.txt"});
    command(CMD_UPLOAD);
    ASSERT_TRUE(settle());
    EXPECT_EQ(treeOf(server.rootDir() / "up"), treeOf(local));

    selectFiles(data->LocalFiles, {"../", "site/", "notes.txt"}); // the way up is never taken
    command(CMD_QUEUE_UPLOAD);
    ASSERT_TRUE(settle());
    EXPECT_EQ(platform::ListCount(data->TransferList), 8u);

    data->SecurityOn = 1;
    selectFiles(data->RemoteFiles, {"site/", "notes.txt"});
    backend.queueMessageBoxAnswer(platform::MBID_YES);
    command(CMD_DELETE_REMOTE_FILES);
    ASSERT_TRUE(settle());
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    EXPECT_EQ(backend.messageBoxes[0].text, "Delete the 2 selected entries and the 7 files and 6 "
                                            "folders in their folders on the server?");
    EXPECT_TRUE(fs::is_empty(server.rootDir() / "up"));
}

// Directory rows picked while the top of the local tree (which only holds the
// volumes) is selected: nothing moves or is queued, and the status line says why,
// beside the listing that follows.
TEST_F(FolderTransfers, PickedDirectoriesWithTheTopOfTheLocalTreeSelectedSayWhy) {
    addHost("/pub");
    auto* top = data->LocalTree->insertRecord(
        std::make_unique<LocalDirRecord>("Local drives", "", LOCAL_ROOT), nullptr, true);
    data->LocalTree->setSelected(top, true);
    const struct {
        std::uint32_t command;
        bool download;
        int field;
    } cases[] = {{CMD_DOWNLOAD, true, STATUS_FTP},
                 {CMD_QUEUE_DOWNLOAD, true, STATUS_FTP},
                 {CMD_UPLOAD, false, STATUS_LOCAL},
                 {CMD_QUEUE_UPLOAD, false, STATUS_FTP}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        selectFiles(c.download ? data->RemoteFiles : data->LocalFiles, {"site/", "notes.txt"});
        setStatusText(c.field, "");
        command(c.command);
        ASSERT_TRUE(settle());
        EXPECT_EQ(statusText(c.field), loadString(STR_NO_LOCAL_DIRECTORY));
    }
    EXPECT_EQ(platform::ListCount(data->TransferList), 0u);
    EXPECT_TRUE(fs::is_empty(local));
}

// The folder commands of the trees say why they cannot start: no host, a host
// at the server's top (it names no folder), the top of the local tree.
TEST_F(FolderTransfers, FolderCommandsThatCannotStartSayWhy) {
    const struct {
        std::uint32_t command;
        int field;
    } downloads[] = {{CMD_DOWNLOAD_FOLDER, STATUS_FTP}, {CMD_QUEUE_DOWNLOAD_FOLDER, STATUS_FTP}},
      uploads[] = {{CMD_UPLOAD_FOLDER, STATUS_LOCAL}, {CMD_QUEUE_UPLOAD_FOLDER, STATUS_FTP}};
    const auto expectSays = [&](const auto& cases, std::uint32_t reason) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.command);
            setStatusText(c.field, "");
            command(c.command);
            ASSERT_TRUE(settle());
            EXPECT_EQ(statusText(c.field), loadString(reason));
        }
    };
    selectLocalDirectory(local.string());
    expectSays(downloads, STR_NO_HOST_SELECTED);
    expectSays(uploads, STR_NO_HOST_SELECTED);
    addHost("/");
    expectSays(downloads, STR_HOST_AT_SERVER_TOP);
    auto* top = data->LocalTree->insertRecord(
        std::make_unique<LocalDirRecord>("Local drives", "", LOCAL_ROOT), nullptr, true);
    data->LocalTree->setSelected(top, true);
    expectSays(uploads, STR_NO_LOCAL_FOLDER);
    addHost("/pub/site");
    data->LocalTree->setSelected(top, true);
    expectSays(downloads, STR_NO_LOCAL_DIRECTORY);
    EXPECT_EQ(platform::ListCount(data->TransferList), 0u);
    EXPECT_TRUE(fs::is_empty(local));
}

TEST_F(FolderTransfers, ATargetThatExistsFollowsTheExistingFilesDefault) {
    data->ExistingFiles = static_cast<std::uint32_t>(ExistingFileChoice::Skip);
    fs::create_directories(local / "site");
    qorftp::test::writeFile(local / "site" / "index.html", "mine\n");
    addHost("/pub/site");
    selectLocalDirectory(local.string());
    command(CMD_DOWNLOAD_FOLDER);
    ASSERT_TRUE(settle());
    EXPECT_EQ(readFile(local / "site" / "index.html"), "mine\n");
    EXPECT_EQ(readFile(local / "site" / "deep" / "1" / "2" / "3" / "leaf.txt"), "leaf\n");
    EXPECT_TRUE(logHas("Downloading folder site - 6 of 7 files, 1 skipped"));
}

TEST_F(FolderTransfers, AFailedFileIsNamedInTheEndTextAndTheLog) {
    // The server cannot write where the folder would go: "site" is a file there.
    fs::create_directories(server.rootDir() / "up");
    qorftp::test::writeFile(server.rootDir() / "up" / "site", "in the way\n");
    fs::copy(pub / "site", local / "site", fs::copy_options::recursive);
    addHost("/up");
    selectLocalDirectory((local / "site").string());
    command(CMD_UPLOAD_FOLDER);
    ASSERT_TRUE(settle());

    EXPECT_TRUE(logHas("Uploading folder site - 0 of 0 files; 1 failed - failed"));
    EXPECT_TRUE(logHas("Failed: site/: 550 "));
    EXPECT_EQ(ftpErrors, (std::vector<platform::MsgParam>{FTP_ERR_REFUSED}));
}

// A server that takes two connections of this address while the program asks for four.
class NarrowFolderTransfers : public FolderTransfers {
  protected:
    static FtpTestServer::Options twoConnections() {
        FtpTestServer::Options options;
        options.connectionsPerAddress = 2;
        return options;
    }
    NarrowFolderTransfers() : FolderTransfers(twoConnections()) {}
};

TEST_F(NarrowFolderTransfers, ConnectionsTheServerRefusesLeaveNoFileFailedOrStopped) {
    data->Connections = 4;
    addHost("/pub/site");
    selectLocalDirectory(local.string());
    command(CMD_DOWNLOAD_FOLDER);
    ASSERT_TRUE(settle());

    EXPECT_EQ(treeOf(local / "site"), treeOf(pub / "site"));
    EXPECT_TRUE(logHas("Downloading folder site - 7 of 7 files"));
    EXPECT_FALSE(logHas(" stopped after ")) << "a file the refused connection gave back";
    EXPECT_TRUE(ftpErrors.empty());
}

class SlowFolderTransfers : public FolderTransfers {
  protected:
    static FtpTestServer::Options slowServer() {
        FtpTestServer::Options options;
        options.bytesPerSecond = 512 * 1024;
        options.transcript = true;
        return options;
    }
    SlowFolderTransfers() : FolderTransfers(slowServer()) {}

    // The bytes the largest partial file of the downloads into the directory
    // holds (the big file's, while it is on its way).
    static std::uintmax_t partialBytes(const fs::path& directory) {
        std::uintmax_t largest = 0;
        if (fs::exists(directory)) {
            for (const fs::path& hidden : hiddenFiles(directory)) {
                const std::string file = hidden.filename().string();
                std::error_code gone; // a finished download renames it meanwhile
                const std::uintmax_t size = fs::file_size(hidden, gone);
                if (!gone && file.starts_with(".qorftp-partial-") && !file.ends_with(".info")) {
                    largest = std::max(largest, size);
                }
            }
        }
        return largest;
    }
};

TEST_F(SlowFolderTransfers, ACancelStopsTheBatchAndTheNextDownloadResumes) {
    data->Connections = 2;
    addHost("/pub/site");
    selectLocalDirectory(local.string());
    command(CMD_DOWNLOAD_FOLDER);
    // The big file is on its way: the bar counts the files of the whole batch.
    ASSERT_TRUE(waitFor([&] { return partialBytes(local / "site") > 64 * 1024; }));
    ASSERT_TRUE(waitFor([&] {
        return processValues().FrameWindow->transferBar().text.find(" files, ") !=
               std::string::npos;
    }));
    command(CMD_CANCEL_TRANSFERS);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(logHas("Downloading folder site - "));
    EXPECT_TRUE(logHas(" files, stopped - failed"));
    EXPECT_FALSE(fs::exists(local / "site" / "big.bin"));
    EXPECT_GT(partialBytes(local / "site"), 0u); // what arrived stays for the next run
    // The stopped file's log line tells what the next run goes on from.
    const auto& lines = processValues().FrameWindow->logPane().lines();
    const auto stopped =
        std::find_if(lines.begin(), lines.end(), [](const platform::LogLine& line) {
            return line.text.find("Download of site/big.bin stopped after ") != std::string::npos;
        });
    ASSERT_NE(stopped, lines.end());
    EXPECT_TRUE(stopped->text.ends_with("; kept " + sizeText(partialBytes(local / "site")) +
                                        " for resuming"))
        << stopped->text;
    EXPECT_FALSE(processValues().FrameWindow->transferBar().shown);

    data->ExistingFiles = static_cast<std::uint32_t>(ExistingFileChoice::Overwrite);
    command(CMD_DOWNLOAD_FOLDER);
    ASSERT_TRUE(settle(std::chrono::seconds(60)));
    EXPECT_EQ(treeOf(local / "site"), treeOf(pub / "site"));
    const auto transcript = server.transcript();
    EXPECT_TRUE(std::any_of(transcript.begin(), transcript.end(), [](const std::string& line) {
        return line.starts_with("REST ") && line != "REST 0";
    }));
}

TEST_F(FolderTransfers, RemovingAFolderThatHoldsFilesAsksWithItsCountsAndDeletesItAll) {
    data->SecurityOn = 1;
    addHost("/pub/site");
    backend.queueMessageBoxAnswer(platform::MBID_NO);
    command(CMD_REMOVE_REMOTE_DIRECTORY);
    ASSERT_TRUE(settle());
    ASSERT_EQ(backend.messageBoxes.size(), 1u);
    EXPECT_EQ(backend.messageBoxes[0].text,
              "Remove the remote directory \u201c/pub/site\u201d and its 7 files and 6 folders?");
    EXPECT_EQ(treeOf(pub / "site").size(), 13u);

    backend.queueMessageBoxAnswer(platform::MBID_YES);
    command(CMD_REMOVE_REMOTE_DIRECTORY);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(fs::exists(pub / "site"));
    EXPECT_TRUE(fs::exists(pub / "notes.txt"));
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_REMOVING_REMOTE_DIRECTORY));
}

class RefusingFolderTransfers : public FolderTransfers {
  protected:
    RefusingFolderTransfers() : FolderTransfers({.refusedName = "leaf.txt"}) {}
};

TEST_F(RefusingFolderTransfers, ADeleteStopsAtTheFirstRefusalAndNamesIt) {
    data->SecurityOn = 0;
    addHost("/pub/site");
    const std::size_t entries = data->HostTree->recordCount();
    command(CMD_REMOVE_REMOTE_DIRECTORY);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(backend.messageBoxes.empty());
    EXPECT_EQ(statusText(STATUS_FTP),
              "Deleting /pub/site/deep/1/2/3/leaf.txt - failed: 550 leaf.txt: refused by the test "
              "server. (" +
                  hostText() + ")");
    EXPECT_TRUE(fs::exists(pub / "site" / "deep" / "1" / "2" / "3" / "leaf.txt"));
    EXPECT_EQ(ftpErrors, (std::vector<platform::MsgParam>{FTP_ERR_REFUSED}));
    EXPECT_EQ(data->HostTree->recordCount(), entries) << "the entry stays while its directory does";
}

TEST_F(FolderTransfers, AQueuedFolderBecomesOneItemPerFileThatTheRunMovesBothWays) {
    addHost("/pub/site");
    selectLocalDirectory(local.string());
    command(CMD_QUEUE_DOWNLOAD_FOLDER);
    ASSERT_TRUE(settle());
    EXPECT_EQ(statusText(STATUS_FTP),
              "Queueing folder site - 7 files queued - done, not encrypted");
    ASSERT_EQ(platform::ListCount(data->TransferList), 7u);
    bool found = false;
    for (std::uint32_t i = 0; i < 7; ++i) {
        TransferItem item;
        ASSERT_TRUE(
            platform::ListGet(data->TransferList, platform::ListSelector::byIndex(i), &item));
        if (std::strcmp(item.FileName, "leaf.txt") == 0) {
            found = true;
            EXPECT_EQ(std::string(item.LocalDirectory), (local / "site/deep/1/2/3").string());
            EXPECT_EQ(std::string(item.RemoteDirectory), "/pub/site/deep/1/2/3");
            EXPECT_EQ(item.Direction, TRANSFER_DOWNLOAD);
        }
        platform::ListUpdate(
            data->TransferList, platform::ListSelector::byIndex(i),
            [](void* marked) { static_cast<TransferItem*>(marked)->Selected = 1; });
    }
    EXPECT_TRUE(found);

    // The run makes the directories the items go into.
    startWorker(runTransferList, data);
    ASSERT_TRUE(settle());
    auto expected = treeOf(pub / "site");
    expected.erase("empty/"); // an empty folder gives no item
    EXPECT_EQ(treeOf(local / "site"), expected);

    // Up again, where the folder is not there yet: the run makes the remote
    // directories too.
    fs::create_directories(server.rootDir() / "up");
    addHost("/up");
    selectLocalDirectory((local / "site").string());
    command(CMD_QUEUE_UPLOAD_FOLDER);
    ASSERT_TRUE(settle());
    ASSERT_EQ(platform::ListCount(data->TransferList), 14u);
    for (std::uint32_t i = 0; i < 14; ++i) {
        platform::ListUpdate(
            data->TransferList, platform::ListSelector::byIndex(i),
            [i](void* item) { static_cast<TransferItem*>(item)->Selected = i >= 7; });
    }
    startWorker(runTransferList, data);
    ASSERT_TRUE(settle());
    EXPECT_EQ(treeOf(server.rootDir() / "up" / "site"), expected);
}

} // namespace
