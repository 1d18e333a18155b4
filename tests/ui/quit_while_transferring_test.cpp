// Closing the window while transfers run: the user is asked first, and Cancel
// keeps them running; a signal closes unasked.

#include "remote/remote_fixture.h"

#include "shell/command_ids.h"
#include "shell/process_values.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "transfer/transfer_item.h"
#include "transfer/transfer_run.h"
#include "ui/shell_lifecycle.h"

#include "platform/dialog.h"
#include "platform/toolkit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

namespace {

using qorftp::test::pacedServer;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

// Runs the shell against a paced server that holds an 8 MiB file in /pub. The host is added, its
// listing is read and a fresh local directory is chosen, so a download is still under way when the
// window is told to close.
class QuitWhileTransferring : public RemoteFixture {
  protected:
    QuitWhileTransferring() : RemoteFixture(pacedServer(256 * 1024)) {}

    void SetUp() override {
        RemoteFixture::SetUp();
        fs::create_directories(server.rootDir() / "pub");
        writeFile(server.rootDir() / "pub" / "big.bin", std::string(8 * 1024 * 1024, 'x'));
        local = fs::path(tempDir()) / "local";
        fs::create_directories(local);
        addHost("/pub");
        listRemote();
        selectLocalDirectory(local.string());
    }

    // A download of the big file, under way once its first bytes are here.
    void startDownload() {
        selectFiles(data->RemoteFiles, {"big.bin"});
        command(CMD_DOWNLOAD);
        // Waiting for the first bytes makes transfersRunning true before any close is posted.
        ASSERT_TRUE(waitFor([] { return transferTotals().done > 0; }));
    }
    void startTransferListRun() {
        TransferItem item;
        item.Binary = 1;
        item.Direction = TRANSFER_DOWNLOAD;
        item.Selected = 1;
        std::strcpy(item.FileName, "big.bin");
        std::strcpy(item.LocalDirectory, local.c_str());
        std::strcpy(item.RemoteDirectory, "/pub");
        std::strcpy(item.Host, hostText().c_str());
        std::strcpy(item.UserId, server.user().c_str());
        std::strcpy(item.Password, server.password().c_str());
        // The item takes the next sequence number, as queued items do, before it joins the
        // transfer list that runTransferList works through on a worker.
        item.Sequence = ++data->LastSequence;
        platform::ListAdd(data->TransferList, &item);
        startWorker(runTransferList, data);
        ASSERT_TRUE(waitFor([] { return transferTotals().done > 0; }));
    }

    void answerQuestion(std::uint32_t button) {
        // The answer is queued before the close is posted, so the question is answered as soon as
        // it shows.
        backend.queueDialogScript([button](platform::Dialog& dialog) { dialog.click(button); });
    }
    std::size_t questionsAsked() const {
        return static_cast<std::size_t>(std::count(
            backend.dialogsShown.begin(), backend.dialogsShown.end(), DLG_QUIT_WHILE_TRANSFERRING));
    }
    bool loopEnded() const { return platform::WindowSystem::instance().loopEnded(); }

    fs::path local;
};

TEST_F(QuitWhileTransferring, CancelKeepsTheTransfersRunningAndQuitStopsThem) {
    const struct {
        const char* what;
        std::function<void()> start;
        platform::MsgId message;
        platform::MsgParam mp1;
    } ways[] = {
        {"close box, direct download", [this] { startDownload(); }, platform::WM_CLOSE, 0},
        {"File › Exit, transfer list run", [this] { startTransferListRun(); }, platform::WM_COMMAND,
         CMD_EXIT},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        way.start();
        // The count is taken before each close because both ways run in one window and the count
        // only grows.
        const std::size_t before = questionsAsked();
        answerQuestion(platform::DID_CANCEL);
        post(way.message, way.mp1);
        ASSERT_TRUE(waitFor([&] { return questionsAsked() == before + 1; }));
        EXPECT_FALSE(loopEnded());
        EXPECT_EQ(data->Closing.load(), 0u);
        EXPECT_TRUE(transfersRunning()) << "Cancel leaves the transfer running";
        // Each way's transfer is cancelled and settled so that the next way starts with nothing
        // running.
        cancelRunningTransfers();
        ASSERT_TRUE(settle());
        EXPECT_FALSE(transfersRunning());
    }

    startDownload();
    // OK on the question ends the loop and stops the download, so no finished file appears in the
    // local directory.
    answerQuestion(platform::DID_OK);
    post(platform::WM_CLOSE);
    runUntilQuit();
    EXPECT_EQ(data->Closing.load(), 1u);
    EXPECT_FALSE(fs::exists(local / "big.bin")) << "the download was stopped, not finished";
    EXPECT_TRUE(waitForWorkers(std::chrono::seconds(30)));
}

TEST_F(QuitWhileTransferring, ASignalQuitsUnasked) {
    startDownload();
    // SIGTERM ends the loop without the question, even while the download runs.
    ASSERT_EQ(::raise(SIGTERM), 0);
    runUntilQuit();
    EXPECT_EQ(data->Closing.load(), 1u);
    EXPECT_EQ(questionsAsked(), 0u);
}

TEST_F(QuitWhileTransferring, NothingRunningClosesUnasked) {
    post(platform::WM_CLOSE);
    runUntilQuit();
    EXPECT_EQ(questionsAsked(), 0u);
}

} // namespace
