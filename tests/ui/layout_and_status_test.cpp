/*
 * Tests the pane layout and the shell window's status handling. computeLayout and splitterAt are
 * checked as pure functions of a client size and the split values. The ShellFixture then drives
 * the real window by posting messages: resizes, pointer drags of the borders, FTP error codes,
 * progress from another thread, clock ticks, busy counts and the Help and About commands. The
 * split values behave as thousandths of the width from the left and of the height from the top.
 * Rectangles count y up from the bottom, so the lower panes sit at y 0.
 */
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

// The default splits: a third of the width, half the height, with a border of
// four pixels between the panes that the pointer takes.
TEST(Layout, CellsOfA301By201Client) {
    // A third of 301 puts the column border at 100, and half of 201 puts the row border 100 down
    // from the top, at y 101. Each border is four pixels wide, 98 to 102 across and 99 to 103 up,
    // so the frames on either side are 98 and 199 wide and 99 and 98 high.
    const PaneLayout layout = computeLayout(301, 201);
    EXPECT_EQ(layout.hostTreeFrame, (Rect{0, 103, 98, 98}));
    // Each pane sits one pixel inside its frame on every side, so it is two pixels narrower and
    // two pixels shorter.
    EXPECT_EQ(layout.hostTree, (Rect{1, 104, 96, 96}));
    EXPECT_EQ(layout.remoteFilesFrame, (Rect{102, 103, 199, 98}));
    EXPECT_EQ(layout.remoteFiles, (Rect{103, 104, 197, 96}));
    EXPECT_EQ(layout.localTreeFrame, (Rect{0, 0, 98, 99}));
    EXPECT_EQ(layout.localTree, (Rect{1, 1, 96, 97}));
    EXPECT_EQ(layout.localFilesFrame, (Rect{102, 0, 199, 99}));
    EXPECT_EQ(layout.localFiles, (Rect{103, 1, 197, 97}));
}

TEST(Layout, SplitsMoveTheBordersAndKeepEveryPaneUsable) {
    // Each column's rows apart; the column border for all four.
    const PaneLayout moved = computeLayout(1000, 600, {500, 250, 750});
    EXPECT_EQ(moved.hostTreeFrame, (Rect{0, 452, 498, 148}));
    EXPECT_EQ(moved.localTreeFrame, (Rect{0, 0, 498, 448}));
    EXPECT_EQ(moved.remoteFilesFrame, (Rect{502, 152, 498, 448}));
    EXPECT_EQ(moved.localFilesFrame, (Rect{502, 0, 498, 148}));
    // A border never takes a pane below its smallest size.
    const PaneLayout squeezed = computeLayout(1000, 600, {10, 990, 500});
    EXPECT_EQ(squeezed.hostTreeFrame.cx, 40);
    EXPECT_EQ(squeezed.localTreeFrame.cy, 40);
}

TEST(Layout, TheBordersAreFoundUnderThePointer) {
    // A third of 1000 puts the column border at 333, so x 331 to 334 hit it while 329 and 335
    // miss. The left row sits half way down, at y 300, and is hit at 300 and 301 but not at 297 or
    // 302. The right row is at the same height and is hit at 299.
    const struct {
        int x;
        int y;
        Splitter expected;
    } cases[] = {
        {331, 100, Splitter::Column}, {334, 500, Splitter::Column},  {329, 100, Splitter::None},
        {335, 100, Splitter::None},   {100, 300, Splitter::LeftRow}, {100, 301, Splitter::LeftRow},
        {100, 302, Splitter::None},   {100, 297, Splitter::None},    {600, 299, Splitter::RightRow},
        {600, 200, Splitter::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(splitterAt(c.x, c.y, 1000, 600, {}), c.expected) << c.x << "," << c.y;
    }
}

class ShellWindow : public ShellFixture {};

TEST_F(ShellWindow, ResizeLaysOutThePanesUnlessTheToolkitLocksLayout) {
    platform::Window* client = processValues().ClientWindow;
    client->setRect({0, 0, 301, 201});
    post(platform::WM_SIZE, 0, 0);
    // The wait covers the time the window takes to act on the posted WM_SIZE before the pane
    // rectangles are read.
    ASSERT_TRUE(waitFor([&] { return data->LocalFiles->rect() == Rect{103, 1, 197, 97}; }));
    EXPECT_EQ(data->HostTree->rect(), (Rect{1, 104, 96, 96}));
    EXPECT_EQ(data->RemoteFilesFrame->rect(), (Rect{102, 103, 199, 98}));

    // A nonzero LayoutWord makes UM_LAYOUT leave the panes alone. Settle lets the message be
    // handled first, so any layout at 600 by 400 would show.
    processValues().LayoutWord = 1;
    client->setRect({0, 0, 600, 400});
    post(UM_LAYOUT, 0, 0);
    settle();
    EXPECT_EQ(data->LocalFiles->rect(), (Rect{103, 1, 197, 97})) << "layout ran while locked";
    processValues().LayoutWord = 0;
    // Once the word is back at 0, the same message lays the panes out for the new size.
    post(UM_LAYOUT, 0, 0);
    EXPECT_EQ(data->LocalFiles->rect(), computeLayout(600, 400).localFiles);
}

// A border dragged with the pointer moves the panes; the profile keeps where it
// was let go, for the next start.
TEST_F(ShellWindow, DraggingABorderMovesThePanesAndIsKept) {
    platform::Window* client = processValues().ClientWindow;
    // At 900 wide the column border sits at 299, and the right column's row border sits at y 300;
    // the pointer positions below use these points.
    client->setRect({0, 0, 900, 600});
    post(UM_LAYOUT, 0, 0);
    const auto send = [&](platform::MsgId id, int x, int y) {
        return platform::sendMessage(client, id, platform::pointerPosition(x, y), 0);
    };
    // WM_CONTROLPOINTER answers with the pointer that a border needs: left-right over the column,
    // up-down over a row, and the arrow elsewhere.
    EXPECT_EQ(send(platform::WM_CONTROLPOINTER, 299, 100), platform::POINTER_SIZE_WE);
    EXPECT_EQ(send(platform::WM_CONTROLPOINTER, 600, 300), platform::POINTER_SIZE_NS);
    EXPECT_EQ(send(platform::WM_CONTROLPOINTER, 600, 100), platform::POINTER_ARROW);

    // Away from a border a press takes nothing along.
    send(platform::WM_BUTTON1DOWN, 600, 100);
    send(platform::WM_MOUSEMOVE, 450, 100);
    send(platform::WM_BUTTON1UP, 450, 100);
    // 297 is the default frame width at 900 (border 297 to 301), so the press at 600,100 moved
    // nothing.
    EXPECT_EQ(data->HostTreeFrame->rect().cx, 297);

    send(platform::WM_BUTTON1DOWN, 299, 100);
    send(platform::WM_MOUSEMOVE, 400, 100);
    // During a drag the pointer keeps the drag's shape, even away from any border.
    EXPECT_EQ(send(platform::WM_CONTROLPOINTER, 400, 100), platform::POINTER_SIZE_WE);
    send(platform::WM_MOUSEMOVE, 450, 120);
    // Let go at x 450, the column split becomes 500 thousandths of 900, so the left frames end at
    // 448 and the right frames start at 452.
    send(platform::WM_BUTTON1UP, 450, 120);
    EXPECT_EQ(data->HostTreeFrame->rect().cx, 448);
    EXPECT_EQ(data->RemoteFilesFrame->rect().x, 452);
    send(platform::WM_MOUSEMOVE, 600, 100);
    EXPECT_EQ(data->HostTreeFrame->rect().cx, 448) << "let go";

    // The right column's row border, from its lower edge.
    send(platform::WM_BUTTON1DOWN, 600, 300);
    // Dragged to y 150, the right row lies 450 down from 600, which is 750 thousandths, and this
    // leaves the lower right frame 148 high.
    send(platform::WM_MOUSEMOVE, 600, 150);
    send(platform::WM_BUTTON1UP, 600, 150);
    EXPECT_EQ(data->LocalFilesFrame->rect().cy, 148);
    EXPECT_EQ(data->LocalTreeFrame->rect().cy, 298) << "the left column keeps its rows";

    // The profile holds the column split, the left row split and the right row split, in that
    // order.
    EXPECT_EQ(data->Profile->queryString("QORFtp", "PaneSplits").value_or(""), "500 500 750");
    loadPaneSplits(data->Profile);
    EXPECT_EQ(paneSplits(), (PaneSplits{500, 500, 750}));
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
        // A code whose string was empty would pass the equality check below without showing
        // anything, so emptiness is checked apart.
        EXPECT_FALSE(expected.empty()) << "string " << row.stringId << " has no text";
        EXPECT_EQ(statusText(STATUS_FTP), expected) << "code " << row.code;
    }
    platform::Frame* frame = processValues().FrameWindow;
    frame->setStatusText(STATUS_FTP, "worker text - failed");
    // 0x100000006 has 6 in its low 32 bits yet leaves the text as it was, so codes are matched on
    // all 64 bits.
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
    // The progress comes from a second thread, as a worker's would, and carries 5 GiB, a count
    // beyond 32 bits.
    std::thread worker([&] {
        setStatusText(STATUS_FTP, "Downloading a.txt");
        platform::postMessage(processValues().ClientWindow, FTPM_PROGRESS,
                              5ull * 1024 * 1024 * 1024, 0);
        sent = true;
    });
    // The flag is set only after the post returns, so once it is seen the message is queued, and
    // settle lets the window handle it before the checks.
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
    // Blanking the field and then sending a clock tick shows that each tick writes the text again.
    processValues().FrameWindow->setStatusText(3, "");
    post(platform::WM_TIMER, CLOCK_TIMER_ID, 0);
    EXPECT_EQ(statusText(3).size(), 16u);
}

TEST(ClockDelay, RunsToTheTurnOfTheMinute) {
    using namespace std::chrono;
    // 1,800,000,000 seconds is exactly 30,000,000 minutes, so flooring leaves it as it is and each
    // case is an offset into a whole minute.
    const sys_seconds minute = floor<minutes>(sys_seconds(seconds(1'800'000'000)));
    // At the turn itself the delay is a full 60000 and never 0. At 56.25 s into the minute, 60000
    // minus 56250 leaves 3750 ms.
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
    // Compares the time left on the timer with the delay the clock should have now, going round
    // the minute. For example, 59950 left against 100 expected is 59850 apart, which counts as 150
    // the other way round.
    const auto offTheTurn = [&] {
        const int remaining = windowSystem.timerRemainingMs(client, CLOCK_TIMER_ID);
        const int expected = clockDelayMs(std::chrono::system_clock::now());
        const int apart = std::abs(remaining - expected) % 60000;
        return std::min(apart, 60000 - apart);
    };
    EXPECT_LE(offTheTurn(), 200) << "after start-up";
    windowSystem.startTimer(client, CLOCK_TIMER_ID, 45678); // a timer that drifted
    // The tick must restart the timer at the delay to the next turn rather than keep the 45678 ms.
    post(platform::WM_TIMER, CLOCK_TIMER_ID, 0);
    EXPECT_LE(offTheTurn(), 200) << "after a tick";
}

TEST_F(ShellWindow, BusyCountFollowsOverlappingWorkers) {
    platform::Frame* frame = processValues().FrameWindow;
    ASSERT_EQ(frame->busyCount(), 0);
    // A value of 1 adds one to the busy count and 0 takes one off, so two overlapping workers keep
    // the frame busy until both have ended.
    post(platform::TKM_SETBUSY, 1, 0);
    post(platform::TKM_SETBUSY, 1, 0);
    EXPECT_EQ(frame->busyCount(), 2);
    post(platform::TKM_SETBUSY, 0, 0);
    EXPECT_EQ(frame->busyCount(), 1);
    post(platform::TKM_SETBUSY, 0, 0);
    EXPECT_EQ(frame->busyCount(), 0);
}

TEST_F(ShellWindow, HelpAndAboutOpenTheirPanelAndDialog) {
    // CMD_HELP shows panel 1000, and each pane's ID must also have a panel of its own in the
    // resource module.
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
    // The script is queued before the command so that the About dialog is read and closed with OK
    // as soon as it shows.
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
    ASSERT_FALSE(processValues().FrameWindow->toolBar().empty());
    EXPECT_EQ(processValues().FrameWindow->toolBar().front().command, CMD_OPEN_HOST);
    EXPECT_EQ(backend.framesShown, 1);
}

} // namespace
