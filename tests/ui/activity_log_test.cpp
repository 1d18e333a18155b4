// The message log pane of the running program: the FTP library's lines reach
// it without ever holding up a transfer, View > Log shows and hides it and is
// remembered, and Clear empties it.

#include "ftp/ftp_test_support.h"

#include "platform/profile.h"
#include "shell/command_ids.h"
#include "shell/message_log.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/transfer_activity.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <future>

using namespace qorftp::test;

namespace {

constexpr std::uint32_t STR_LINES_DROPPED = 0x4CD;

platform::LogPane& logPane() {
    return processValues().FrameWindow->logPane();
}

std::uint32_t rememberedLogShown(MainWindowData* data) {
    std::uint32_t shown = 2;
    data->Profile->queryData(AppName, "LogShown", &shown, sizeof shown);
    return shown;
}

class ActivityLog : public ShellFixture {};

TEST_F(ActivityLog, NeverHoldsUpATransferWhileTheWindowIsBusy) {
    FtpTestServer server;
    const std::string bytes = randomBytes(2 * 1024 * 1024, 31);
    writeFile(server.rootDir() / "f.bin", bytes);
    FtpLogin login = FtpLogin::of(server);
    login.host = "ftp://" + server.host(); // plain FTP, as asked: no TLS offer in the log
    ASSERT_TRUE(settle());
    logPane().clear();

    // This thread is the window's: it handles nothing until the worker is done.
    std::future<int> worker = std::async(std::launch::async, [&] {
        RunningTransfer transfer(TransferDirection::Download, login.host, "f.bin", bytes.size());
        const int result = login.get(tempDir() + "/f.bin", "f.bin");
        transfer.finished(result == 0);
        for (std::size_t i = 0; i < LogQueueLimit; ++i) {
            logMessage(platform::LogLineKind::Note, {}, "filler " + std::to_string(i));
        }
        return result;
    });
    const bool finishedAlone =
        worker.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A worker that waits for the window is let go before the test fails.
    waitFor([&] { return worker.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    ASSERT_TRUE(finishedAlone) << "the worker waited for the window";
    ASSERT_EQ(worker.get(), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(tempDir() + "/f.bin"), bytes);
    ASSERT_TRUE(settle());

    // The transfer's lines first, in order, then as much filler as fitted, then
    // the note of what was left out.
    const auto& lines = logPane().lines();
    ASSERT_EQ(lines.size(), LogQueueLimit + 1);
    EXPECT_NE(lines[0].text.find("Download of f.bin started"), std::string::npos) << lines[0].text;
    EXPECT_TRUE(lines[1].text.ends_with(login.host + "  < 220 test server ready")) << lines[1].text;
    EXPECT_TRUE(lines[2].text.ends_with(login.host + "  > USER " + server.user())) << lines[2].text;
    EXPECT_TRUE(lines[4].text.ends_with(login.host + "  > PASS ****")) << lines[4].text;
    std::size_t transferLines = 0;
    while (transferLines < lines.size() &&
           lines[transferLines].text.find("filler 0") == std::string::npos) {
        ++transferLines;
    }
    ASSERT_LT(transferLines, lines.size());
    EXPECT_NE(lines[transferLines - 1].text.find("Download of f.bin done: 2.0 MiB"),
              std::string::npos)
        << lines[transferLines - 1].text;
    const std::string dropped = loadString(STR_LINES_DROPPED);
    ASSERT_FALSE(dropped.empty());
    EXPECT_TRUE(lines.back().text.ends_with(fillIn(dropped, {std::to_string(transferLines)})))
        << lines.back().text;
}

TEST_F(ActivityLog, ViewLogShowsAndHidesItAndClearEmptiesIt) {
    EXPECT_FALSE(logPane().shown());
    EXPECT_FALSE(data->Menu->isItemChecked(CMD_VIEW_LOG));

    command(CMD_VIEW_LOG);
    EXPECT_TRUE(logPane().shown());
    EXPECT_TRUE(data->Menu->isItemChecked(CMD_VIEW_LOG));
    EXPECT_EQ(rememberedLogShown(data), 1u);

    logMessage(platform::LogLineKind::Error, "host", "Downloading a.txt - failed");
    ASSERT_TRUE(settle());
    ASSERT_FALSE(logPane().lines().empty());
    EXPECT_EQ(logPane().lines().back().kind, platform::LogLineKind::Error);
    EXPECT_TRUE(logPane().lines().back().text.ends_with("  host  ! Downloading a.txt - failed"))
        << logPane().lines().back().text;
    command(CMD_CLEAR_LOG);
    EXPECT_TRUE(logPane().lines().empty());

    command(CMD_VIEW_LOG);
    EXPECT_FALSE(logPane().shown());
    EXPECT_FALSE(data->Menu->isItemChecked(CMD_VIEW_LOG));
    EXPECT_EQ(rememberedLogShown(data), 0u);
}

// A log the user left open comes back open.
class RememberedLog : public ShellFixture {
    void configure() override {
        std::filesystem::create_directories(std::filesystem::path(profilePath()).parent_path());
        auto profile = platform::Profile::open(profilePath());
        const std::uint32_t shown = 1;
        profile->writeData(AppName, "LogShown", &shown, sizeof shown);
        ASSERT_TRUE(profile->flush());
    }
};

TEST_F(RememberedLog, OpensAsItWasLeft) {
    EXPECT_TRUE(logPane().shown());
    EXPECT_TRUE(data->Menu->isItemChecked(CMD_VIEW_LOG));
}

} // namespace
