#include "ftp/ftp_library.h"
#include "shell/command_ids.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "support/shell_fixture.h"
#include "ui/help_about.h"
#include "ui/layout.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include <regex>

using platform::Rect;

namespace {

TEST(Layout, CellsOfA301By201Client) {
    const PaneLayout layout = computeLayout(301, 201);
    EXPECT_EQ(layout.hostTreeFrame, (Rect{0, 100, 100, 100}));
    EXPECT_EQ(layout.hostTree, (Rect{1, 101, 98, 98}));
    EXPECT_EQ(layout.remoteFilesFrame, (Rect{100, 100, 200, 100}));
    EXPECT_EQ(layout.remoteFiles, (Rect{101, 101, 198, 98}));
    EXPECT_EQ(layout.localTreeFrame, (Rect{0, 0, 100, 100}));
    EXPECT_EQ(layout.localTree, (Rect{1, 1, 98, 98}));
    EXPECT_EQ(layout.localFilesFrame, (Rect{100, 0, 200, 100}));
    EXPECT_EQ(layout.localFiles, (Rect{101, 1, 198, 98}));
    // Column x = 300 and row y = 200 stay uncovered.
    EXPECT_EQ(layout.remoteFilesFrame.x + layout.remoteFilesFrame.cx, 300);
    EXPECT_EQ(layout.hostTreeFrame.y + layout.hostTreeFrame.cy, 200);
}

class ShellWindow : public ShellFixture {};

TEST_F(ShellWindow, ResizeLaysOutThePanesUnlessTheToolkitLocksLayout) {
    platform::Window* client = processValues().ClientWindow;
    client->setRect({0, 0, 301, 201});
    post(platform::WM_SIZE, 0, 0);
    ASSERT_TRUE(waitFor([&] { return data->LocalFiles->rect() == Rect{101, 1, 198, 98}; }));
    EXPECT_EQ(data->HostTree->rect(), (Rect{1, 101, 98, 98}));
    EXPECT_EQ(data->RemoteFilesFrame->rect(), (Rect{100, 100, 200, 100}));

    processValues().LayoutWord = 1;
    client->setRect({0, 0, 600, 400});
    post(UM_LAYOUT, 0, 0);
    settle();
    EXPECT_EQ(data->LocalFiles->rect(), (Rect{101, 1, 198, 98})) << "layout ran while locked";
    processValues().LayoutWord = 0;
    post(UM_LAYOUT, 0, 0);
    EXPECT_EQ(data->LocalFiles->rect(), (Rect{201, 1, 398, 198}));
}

TEST_F(ShellWindow, FtpErrorCodesShowTheirTextsAndUnknownCodesKeepTheLast) {
    const struct {
        std::uint64_t code;
        std::uint32_t stringId;
    } table[] = {{6, 0x442}, {9, 0x443}, {4, 0x444},  {8, 0x445},  {2, 0x44A},
                 {7, 0x44B}, {5, 0x44C}, {11, 0x44D}, {12, 0x44E}, {10, 0x44F},
                 {1, 0x450}, {3, 0x451}, {14, 0x5C1}, {15, 0x7A0}};
    for (const auto& row : table) {
        post(UM_FTPERROR, row.code, 0);
        const std::string expected = loadString(row.stringId);
        EXPECT_FALSE(expected.empty()) << "string " << row.stringId << " has no text";
        EXPECT_EQ(statusText(STATUS_FTP), expected) << "code " << row.code;
    }
    platform::Frame* frame = processValues().FrameWindow;
    frame->setStatusText(STATUS_FTP, "worker text - failed");
    for (std::uint64_t code : {0ull, 13ull, 0x100000006ull}) {
        post(UM_FTPERROR, code, 0);
        EXPECT_EQ(statusText(STATUS_FTP), "worker text - failed") << "code " << code;
    }
    // A worker that named the error in its own text keeps it.
    frame->setStatusText(STATUS_FTP, "Downloading a.txt - failed: 550 a.txt: No such file");
    post(UM_FTPERROR, 9, FTPERROR_SHOWN);
    EXPECT_EQ(statusText(STATUS_FTP), "Downloading a.txt - failed: 550 a.txt: No such file");
}

// Field 2 keeps the worker's text while data moves: the figures go to the
// transfer bar beside it, which shows only while a transfer runs.
TEST_F(ShellWindow, ProgressLeavesField2ToTheWorker) {
    std::atomic<bool> sent{false};
    std::thread worker([&] {
        setStatusText(STATUS_FTP, "Downloading a.txt");
        platform::postMessage(processValues().ClientWindow, FTPM_PROGRESS,
                              5ull * 1024 * 1024 * 1024, 0);
        sent = true;
    });
    ASSERT_TRUE(waitFor([&] { return sent.load(); }));
    worker.join();
    settle();
    EXPECT_EQ(statusText(STATUS_FTP), "Downloading a.txt");
    EXPECT_FALSE(processValues().FrameWindow->transferBar().shown);
}

TEST_F(ShellWindow, ClockShowsDateAndTimeInSixteenCharacters) {
    const std::string clock = statusText(3);
    ASSERT_EQ(clock.size(), 16u);
    EXPECT_EQ(clock[4], '-');
    EXPECT_EQ(clock[10], ' ');
    EXPECT_EQ(clock[13], ':');
    processValues().FrameWindow->setStatusText(3, "");
    post(platform::WM_TIMER, CLOCK_TIMER_ID, 0);
    EXPECT_EQ(statusText(3).size(), 16u);
}

TEST(ClockDelay, RunsToTheTurnOfTheMinute) {
    using namespace std::chrono;
    const sys_seconds minute = floor<minutes>(sys_seconds(seconds(1'800'000'000)));
    const struct {
        milliseconds into;
        int delay;
    } cases[] = {{milliseconds(0), 60000},
                 {milliseconds(1), 59999},
                 {seconds(56) + milliseconds(250), 3750},
                 {milliseconds(59999), 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(clockDelayMs(minute + c.into), c.delay) << c.into.count();
    }
}

// The clock turns with the minute, not a minute after the program started: each
// tick sets the timer for the next turn.
TEST_F(ShellWindow, TheClockTimerRunsToTheTurnOfTheMinute) {
    platform::WindowSystem& windowSystem = platform::WindowSystem::instance();
    platform::WindowHandle client = processValues().ClientWindow;
    const auto offTheTurn = [&] {
        const int remaining = windowSystem.timerRemainingMs(client, CLOCK_TIMER_ID);
        const int expected = clockDelayMs(std::chrono::system_clock::now());
        const int apart = std::abs(remaining - expected) % 60000;
        return std::min(apart, 60000 - apart);
    };
    EXPECT_LE(offTheTurn(), 200) << "after start-up";
    windowSystem.startTimer(client, CLOCK_TIMER_ID, 45678); // a timer that drifted
    post(platform::WM_TIMER, CLOCK_TIMER_ID, 0);
    EXPECT_LE(offTheTurn(), 200) << "after a tick";
}

TEST_F(ShellWindow, BusyCountFollowsOverlappingWorkers) {
    platform::Frame* frame = processValues().FrameWindow;
    ASSERT_EQ(frame->busyCount(), 0);
    post(platform::TKM_SETBUSY, 1, 0);
    post(platform::TKM_SETBUSY, 1, 0);
    EXPECT_EQ(frame->busyCount(), 2);
    post(platform::TKM_SETBUSY, 0, 0);
    EXPECT_EQ(frame->busyCount(), 1);
    post(platform::TKM_SETBUSY, 0, 0);
    EXPECT_EQ(frame->busyCount(), 0);
}

TEST_F(ShellWindow, HelpAndAboutOpenTheirPanelAndDialog) {
    command(CMD_HELP);
    ASSERT_EQ(backend.helpPanelsShown.size(), 1u);
    EXPECT_EQ(backend.helpPanelsShown[0], 1000u);
    EXPECT_FALSE(processValues().ResourceModule->helpPanel(1000).empty());
    for (std::uint32_t panel : {ID_LOCALFILES, ID_REMOTEFILES, ID_LOCALTREE, ID_HOSTTREE}) {
        EXPECT_FALSE(processValues().ResourceModule->helpPanel(panel).empty()) << "panel " << panel;
    }
    std::string version;
    bool icon = false;
    bool licence = false;
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        version = dialog.controlText(ABOUT_VERSION_LABEL);
        for (const platform::Control& control : dialog.controls()) {
            icon = icon || control.icon == "qorftp";
            licence = licence || control.text.find("licence") != std::string::npos;
        }
        dialog.click(platform::DID_OK);
    });
    command(CMD_ABOUT);
    // The version the build gave, the licence and the program's icon.
    EXPECT_TRUE(std::regex_match(version, std::regex("QORFtp [0-9]+\\.[0-9]+.*"))) << version;
    EXPECT_TRUE(icon);
    EXPECT_TRUE(licence);
    ASSERT_EQ(backend.dialogsShown.size(), 1u);
    EXPECT_EQ(backend.dialogsShown[0], DLG_ABOUT);
}

TEST_F(ShellWindow, TitleAndPanesAfterInit) {
    EXPECT_EQ(processValues().FrameWindow->text(), "QORFtp");
    EXPECT_EQ(data->LocalFiles->id(), ID_LOCALFILES);
    EXPECT_EQ(data->RemoteFiles->id(), ID_REMOTEFILES);
    EXPECT_EQ(data->LocalTree->id(), ID_LOCALTREE);
    EXPECT_EQ(data->HostTree->id(), ID_HOSTTREE);
    EXPECT_TRUE(data->RemoteFiles->style().multipleSelection);
    EXPECT_FALSE(data->HostTree->style().multipleSelection);
    EXPECT_EQ(data->LocalFiles->columns().size(), 4u);
    EXPECT_EQ(data->LocalFiles->columns()[0].title, loadString(0x441));
    EXPECT_EQ(processValues().FrameWindow->toolBar().size(), 29u);
    EXPECT_EQ(backend.framesShown, 1);
}

} // namespace
