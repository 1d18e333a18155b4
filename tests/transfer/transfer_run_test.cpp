// The batch run of the transfer list against real FTP servers.

#include "remote/remote_fixture.h"

#include "ftp/ftp_library.h"
#include "platform/profile.h"
#include "platform/toolkit.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "transfer/transfer_item.h"
#include "transfer/transfer_list_dialog.h"
#include "transfer/transfer_row.h"
#include "transfer/transfer_strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

using platform::ListSelector;
using qorftp::test::FtpTestServer;
using qorftp::test::readFile;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

// The TransferRun fixture queues TransferItems straight into data->TransferList and drives the
// transfer list dialog through a backend script. Each test waits with settle() and then checks the
// files on both sides, the Result of each item and the STOR/RETR lines of the server transcript.
class TransferRun : public RemoteFixture {
  protected:
    // The transcript is on by default because transfers() reads it. A subclass that passes its own
    // options must set it too, as StoppedTransferRun does.
    explicit TransferRun(FtpTestServer::Options options = {.transcript = true})
        : RemoteFixture(options) {}

    void SetUp() override {
        RemoteFixture::SetUp();
        // The local directory lies under the fixture's temporary directory, so each test starts
        // with it empty. queue() writes this path into every item.
        local = fs::path(tempDir()) / "local";
        fs::create_directories(local);
        // "pub" is the remote directory most tests queue against.
        fs::create_directories(server.rootDir() / "pub");
    }

    // Builds one binary item and appends it to the list, so list order is queue order.
    void queue(std::uint8_t direction, const FtpTestServer& on, const char* remoteDirectory,
               const char* file) {
        TransferItem item;
        item.Binary = 1;
        item.Direction = direction;
        std::strcpy(item.FileName, file);
        std::strcpy(item.LocalDirectory, local.c_str());
        std::strcpy(item.RemoteDirectory, remoteDirectory);
        std::strcpy(item.Host, ("ftp://" + on.host()).c_str());
        std::strcpy(item.UserId, on.user().c_str());
        std::strcpy(item.Password, on.password().c_str());
        // Sequence is the key that ListSelector::byKey finds. TwoHostsMixedDirections... relies on
        // the fifth queued item getting key 5. Deleting an item leaves the other items' keys
        // unchanged.
        item.Sequence = ++data->LastSequence;
        platform::ListAdd(data->TransferList, &item);
    }

    // The dialog as the user works it: the rows at these positions, then Start.
    void start(const std::vector<std::size_t>& rows) {
        // The script runs once the dialog is up. Rows index the container's top-level records,
        // which follow list order. The order in which rows are selected does not change the run
        // order.
        backend.queueDialogScript([rows](platform::Dialog& dialog) {
            platform::Container* container = dialog.containerControl(ID_TRANSFER_ROWS);
            for (std::size_t row : rows) {
                container->setSelected(container->topLevelRecords()[row], true);
            }
            dialog.click(ID_TRANSFER_START);
        });
        // The script is queued before the command, because the command is what opens the dialog
        // that consumes it.
        command(CMD_TRANSFER_LIST);
    }
    void startAll() {
        backend.queueDialogScript([](platform::Dialog& dialog) {
            dialog.click(ID_TRANSFER_SELECT_ALL);
            dialog.click(ID_TRANSFER_START);
        });
        command(CMD_TRANSFER_LIST);
    }

    // Reads Result item by item in list order, so each position in the vector is a list position.
    // Items that did not run also read 0, so results() alone cannot tell which items ran.
    std::vector<std::uint32_t> results() const {
        std::vector<std::uint32_t> values;
        TransferItem item;
        for (std::uint32_t i = 0; i < platform::ListCount(data->TransferList); ++i) {
            platform::ListGet(data->TransferList, ListSelector::byIndex(i), &item);
            values.push_back(item.Result);
        }
        return values;
    }

    // Keeps only the commands that move a file. Logins, CWD and listings do not affect the
    // comparison, and an item refused before its STOR/RETR leaves no line.
    std::vector<std::string> transfers() const {
        std::vector<std::string> lines;
        for (const std::string& line : server.transcript()) {
            if (line.starts_with("STOR ") || line.starts_with("RETR ")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    fs::path local;
};

// Rows 4, 2 and 0 are selected, yet the uploads go one, three, five: the run follows list order,
// not selection order. Unselected items keep Result 0 as well, so transfers() is what proves that
// only three items ran.
TEST_F(TransferRun, ThreeOfFiveSelectedRunInListOrder) {
    for (const char* name : {"one.txt", "two.txt", "three.txt", "four.txt", "five.txt"}) {
        writeFile(local / name, name);
        queue(TRANSFER_UPLOAD, server, "/pub", name);
    }
    start({4, 2, 0});
    ASSERT_TRUE(settle());
    EXPECT_EQ(transfers(),
              (std::vector<std::string>{"STOR one.txt", "STOR three.txt", "STOR five.txt"}));
    EXPECT_EQ(readFile(server.rootDir() / "pub" / "five.txt"), "five.txt");
    EXPECT_EQ(results(), (std::vector<std::uint32_t>{0, 0, 0, 0, 0}));
}

TEST_F(TransferRun, TwoHostsMixedDirectionsAndFailuresThatDoNotStopTheRun) {
    // The second server belongs to this test alone. Items two, four and five go to it, so one run
    // logs in to two hosts in turn.
    FtpTestServer other;
    fs::create_directories(other.rootDir() / "in");
    writeFile(server.rootDir() / "pub" / "a.txt", "a from the first host\n");
    writeFile(other.rootDir() / "in" / "b.txt", "b from the second host\n");
    writeFile(local / "up.txt", "sent up\n");
    // A missing directory would be made for the upload; a file in its place cannot be.
    writeFile(other.rootDir() / "nowhere", "a file, not a directory\n");
    queue(TRANSFER_DOWNLOAD, server, "/pub", "a.txt");
    queue(TRANSFER_UPLOAD, other, "/in", "up.txt");
    queue(TRANSFER_DOWNLOAD, server, "/pub", "missing.txt"); // the server refuses RETR
    queue(TRANSFER_UPLOAD, other, "/nowhere", "up.txt");     // the server refuses CWD
    queue(TRANSFER_DOWNLOAD, other, "/in", "b.txt");
    // An old error stays on an item that now succeeds.
    platform::ListUpdate(data->TransferList, ListSelector::byKey(5u),
                         [](void* item) { static_cast<TransferItem*>(item)->Result = 4; });
    // Neither refusal stops the run: b.txt, the last item, still arrives after both failures.
    startAll();
    ASSERT_TRUE(settle());

    EXPECT_EQ(readFile(local / "a.txt"), "a from the first host\n");
    EXPECT_EQ(readFile(other.rootDir() / "in" / "up.txt"), "sent up\n");
    EXPECT_EQ(readFile(local / "b.txt"), "b from the second host\n");
    EXPECT_FALSE(fs::exists(local / "missing.txt"));
    EXPECT_EQ(results(), (std::vector<std::uint32_t>{0, 0, FTP_ERR_REFUSED, FTP_ERR_REFUSED, 4}));
    // The failed transfer reports its error; the failed change of directory only records it.
    EXPECT_EQ(ftpErrors, std::vector<platform::MsgParam>{FTP_ERR_REFUSED});
    // The status line shows the last item run, the b.txt download, as done; the earlier failures
    // leave no status text behind.
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_DOWNLOADING, "b.txt"));
    EXPECT_TRUE(refreshes.empty()) << "a run lists neither side again";
    EXPECT_EQ(data->Closing, 0u) << "without AutomaticLogoff the program stays";
}

// With GetUnique set, the existing local a.txt is kept and the download goes to a new name
// beginning "a-". The loop collects every other file in the local directory and expects exactly
// one, holding the server's content.
TEST_F(TransferRun, GetUniqueKeepsAnExistingLocalFile) {
    writeFile(server.rootDir() / "pub" / "a.txt", "from the server\n");
    writeFile(local / "a.txt", "local copy\n");
    data->GetUnique = 1;
    queue(TRANSFER_DOWNLOAD, server, "/pub", "a.txt");
    startAll();
    ASSERT_TRUE(settle());
    EXPECT_EQ(readFile(local / "a.txt"), "local copy\n");
    std::vector<std::string> fetched;
    for (const auto& entry : fs::directory_iterator(local)) {
        if (entry.path().filename() != "a.txt") {
            fetched.push_back(readFile(entry.path()));
            EXPECT_TRUE(entry.path().filename().string().starts_with("a-")) << entry.path();
        }
    }
    EXPECT_EQ(fetched, std::vector<std::string>{"from the server\n"});
    EXPECT_EQ(results(), std::vector<std::uint32_t>{0});
}

// transferResultText reports a finished item as STR_TRANSFER_DONE and a failed one as the server's
// reply, here starting with code 550. An item left unselected reads STR_NO_ERROR.
TEST_F(TransferRun, EachRowTellsDoneOrTheServersReply) {
    writeFile(server.rootDir() / "pub" / "a.txt", "here\n");
    queue(TRANSFER_DOWNLOAD, server, "/pub", "a.txt");
    queue(TRANSFER_DOWNLOAD, server, "/pub", "missing.txt");
    queue(TRANSFER_DOWNLOAD, server, "/pub", "later.txt");
    start({0, 1});
    ASSERT_TRUE(settle());
    std::vector<std::string> texts;
    TransferItem item;
    for (std::uint32_t i = 0; i < 3; ++i) {
        platform::ListGet(data->TransferList, ListSelector::byIndex(i), &item);
        texts.push_back(transferResultText(item));
    }
    EXPECT_EQ(texts[0], loadString(STR_TRANSFER_DONE));
    EXPECT_EQ(texts[1].substr(0, 4), "550 ") << texts[1];
    EXPECT_EQ(texts[2], loadString(STR_NO_ERROR)) << "not run yet";
}

// Without GetUnique or a chosen default, an existing target is never replaced. The new copy gets "
// (1)" before the extension, on the local side for a download and on the server for an upload.
TEST_F(TransferRun, AnExistingTargetStaysAndTheNewFileGoesBesideItUnasked) {
    // A run may have nobody watching: nothing is asked, and both files stay.
    writeFile(server.rootDir() / "pub" / "a.txt", "from the server\n");
    writeFile(local / "a.txt", "local copy\n");
    writeFile(server.rootDir() / "pub" / "b.txt", "theirs\n");
    writeFile(local / "b.txt", "mine\n");
    queue(TRANSFER_DOWNLOAD, server, "/pub", "a.txt");
    queue(TRANSFER_UPLOAD, server, "/pub", "b.txt");
    startAll();
    ASSERT_TRUE(settle());
    EXPECT_EQ(readFile(local / "a.txt"), "local copy\n");
    EXPECT_EQ(readFile(local / "a (1).txt"), "from the server\n");
    EXPECT_EQ(readFile(server.rootDir() / "pub" / "b.txt"), "theirs\n");
    EXPECT_EQ(readFile(server.rootDir() / "pub" / "b (1).txt"), "mine\n");
    EXPECT_EQ(results(), (std::vector<std::uint32_t>{0, 0}));
    // Only the transfer list dialog appears, so no question about the existing files was asked.
    EXPECT_EQ(backend.dialogsShown, std::vector<std::uint32_t>{DLG_TRANSFER_LIST});

    // A default the user chose holds here too.
    command(CMD_EXISTING_FILES_OVERWRITE);
    startAll();
    ASSERT_TRUE(settle());
    EXPECT_EQ(readFile(local / "a.txt"), "from the server\n");
    EXPECT_EQ(readFile(server.rootDir() / "pub" / "b.txt"), "mine\n");
}

// Even a run whose only item fails sets Closing. runUntilQuit lets the close finish before the
// saved files and the profile are read.
TEST_F(TransferRun, AutomaticLogoffClosesTheProgramAndEverythingIsSaved) {
    command(CMD_AUTOMATIC_LOGOFF_ON);
    queue(TRANSFER_DOWNLOAD, server, "/pub", "missing.txt");
    startAll();
    ASSERT_TRUE(waitFor([&] { return data->Closing.load() != 0; }));
    runUntilQuit();

    // The first line of the transfer list file is the single queued item. Its ending is compared
    // with what the run left in that item.
    std::ifstream transferFile(fs::path(tempDir()) / "QORFTPM.ASC");
    std::string line;
    ASSERT_TRUE(std::getline(transferFile, line));
    EXPECT_TRUE(line.ends_with(";9;1")) << line << ": the run's result is saved";
    EXPECT_TRUE(fs::exists(fs::path(tempDir()) / "QORFTPG.ASC"));
    auto profile = platform::Profile::open(profilePath());
    std::uint32_t automaticLogoff = 0;
    // queryData returns the number of bytes read; 4 means the whole uint32 value was stored.
    ASSERT_EQ(profile->queryData("QORFtp", "AutomaticLogoff", &automaticLogoff, 4), 4u);
    EXPECT_EQ(automaticLogoff, 1u);
}

// A server slow enough that a run can be stopped while an item moves.
class StoppedTransferRun : public TransferRun {
  protected:
    // At 4 MiB per second a 40 MiB file needs about ten seconds. That leaves time to cancel while
    // the download is still running.
    StoppedTransferRun() : TransferRun({.bytesPerSecond = 4 * 1024 * 1024, .transcript = true}) {}
};

// Cancelling during big.bin marks that item FTP_ERR_ABORTED. The upload after it is never started:
// there is no STOR line, no file on the server and its Result stays 0. A stopped run also does not
// close the program, even with AutomaticLogoff on.
TEST_F(StoppedTransferRun, CancelEndsTheRunAfterTheCurrentItemAndRecordsIt) {
    writeFile(server.rootDir() / "pub" / "big.bin", "");
    // resize_file gives a 40 MiB file without the test writing its bytes.
    fs::resize_file(server.rootDir() / "pub" / "big.bin", 40 * 1024 * 1024);
    writeFile(local / "up.txt", "never sent\n");
    queue(TRANSFER_DOWNLOAD, server, "/pub", "big.bin");
    queue(TRANSFER_UPLOAD, server, "/pub", "up.txt");
    // A run the user stopped does not close the program behind their back.
    command(CMD_AUTOMATIC_LOGOFF_ON);
    startAll();
    // Waiting until some bytes have moved makes sure the cancel lands during the RETR, not before
    // it starts.
    ASSERT_TRUE(waitFor([] { return transferTotals().done > 0; }));
    command(CMD_CANCEL_TRANSFERS);
    ASSERT_TRUE(settle());

    EXPECT_EQ(transfers(), std::vector<std::string>{"RETR big.bin"});
    EXPECT_EQ(results(), (std::vector<std::uint32_t>{FTP_ERR_ABORTED, 0}));
    EXPECT_FALSE(fs::exists(server.rootDir() / "pub" / "up.txt"));
    EXPECT_EQ(data->Closing, 0u);
}

// Items come and go in the dialog while a run moves one: the result goes to
// the item that ran, wherever the list has moved it.
TEST_F(StoppedTransferRun, AResultFindsItsItemAfterAnItemBeforeItWasRemoved) {
    writeFile(server.rootDir() / "pub" / "big.bin", "");
    fs::resize_file(server.rootDir() / "pub" / "big.bin", 40 * 1024 * 1024);
    // before.txt and after.txt do not exist on the server; only row 1, big.bin, is selected, so
    // neither of them runs.
    queue(TRANSFER_DOWNLOAD, server, "/pub", "before.txt");
    queue(TRANSFER_DOWNLOAD, server, "/pub", "big.bin");
    queue(TRANSFER_DOWNLOAD, server, "/pub", "after.txt");
    start({1});
    ASSERT_TRUE(waitFor([] { return transferTotals().done > 0; }));
    TransferItem first;
    ASSERT_TRUE(platform::ListGet(data->TransferList, ListSelector::byIndex(0), &first));
    // The item is deleted by its Sequence while big.bin runs, which moves big.bin from index 1 to
    // index 0.
    platform::ListDelete(data->TransferList, ListSelector::byKey(first.Sequence));
    command(CMD_CANCEL_TRANSFERS);
    ASSERT_TRUE(settle());

    // FTP_ERR_ABORTED lands at index 0, on big.bin. A result stored by the old index 1 would have
    // fallen on after.txt instead.
    EXPECT_EQ(results(), (std::vector<std::uint32_t>{FTP_ERR_ABORTED, 0}));
    TransferItem later;
    ASSERT_TRUE(platform::ListGet(data->TransferList, ListSelector::byIndex(1), &later));
    EXPECT_EQ(std::string(later.FileName), "after.txt");
    EXPECT_EQ(later.Done, 0) << "not run";
}

} // namespace
