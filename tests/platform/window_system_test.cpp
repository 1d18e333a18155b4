/*
 * Tests the WindowSystem over TestBackend. A send from a worker thread runs on the window thread
 * and returns its result, a post only queues, sends are still served inside a modal dialog's loop,
 * and once the loop has ended a send returns 0 and a post fails. Further tests cover dialog
 * control rules, menu lookups through submenus, the profile file round trip, and string tables and
 * the built resource module.
 */
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/profile.h"
#include "platform/resources.h"
#include "platform/testing/test_backend.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// The count is atomic because worker threads and the window thread both touch it around the
// handler.
std::atomic<int> g_handled{0};
std::thread::id g_handlerThread;

MsgParam countingProc(WindowHandle, MsgId id, MsgParam mp1, MsgParam) {
    // 0x1000 is the test's own message. Returning mp1 + 1 shows which call produced a result, so
    // 41 yields 42.
    if (id == 0x1000) {
        g_handlerThread = std::this_thread::get_id();
        ++g_handled;
        return mp1 + 1;
    }
    return 0;
}

class WindowSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ensureTestApplication();
        // The counter is global, so each test starts it again from zero.
        g_handled = 0;
        window.setProc(countingProc);
    }
    TestBackend backend;
    WindowSystem windowSystem{backend};
    ChildWindow window{nullptr, WindowKind::Client, 1};
};

TEST_F(WindowSystemTest, SendsRunOnTheWindowThreadAndReturnTheResult) {
    EXPECT_EQ(sendMessage(&window, 0x1000, 41, 0), 42u)
        << "a send on the window thread is a direct call";
    std::atomic<MsgParam> result{0};
    std::thread worker([&] { result = sendMessage(&window, 0x1000, 9, 0); });
    // processUntil pumps the queue until the worker's send returns. This works because 9 + 1 = 10
    // can never match the starting 0.
    ASSERT_TRUE(windowSystem.processUntil([&] { return result.load() != 0; }));
    worker.join();
    EXPECT_EQ(result.load(), 10u);
    // The handler ran on the test thread, not on the worker that sent.
    EXPECT_EQ(g_handlerThread, std::this_thread::get_id());

    // Posts queue and never block.
    EXPECT_TRUE(postMessage(&window, 0x1000, 0, 0));
    // The count is still 2 after the post, because a post does not call the procedure until
    // pending messages are processed.
    EXPECT_EQ(g_handled, 2);
    windowSystem.processPending();
    EXPECT_EQ(g_handled, 3);
}

TEST_F(WindowSystemTest, SendsAreHandledWhileAModalDialogRuns) {
    DialogTemplate t;
    t.id = 0x500;
    std::atomic<bool> sent{false};
    std::thread worker;
    backend.queueDialogScript([&](Dialog& dialog) {
        // The worker captures locals by reference and is joined after runDialog returns, while
        // those locals still exist.
        worker = std::thread([&] {
            sendMessage(&window, 0x1000, 0, 0);
            sent = true;
        });
        // The dialog's own loop keeps handling the worker's send.
        EXPECT_TRUE(windowSystem.processUntil([&] { return sent.load(); }));
        dialog.cancel();
    });
    runDialog(&window, ToolkitDefDlgProc, t, nullptr);
    worker.join();
    EXPECT_TRUE(sent);
}

TEST_F(WindowSystemTest, AfterTheLoopEndsSendsReturnAndLateMessagesAreDropped) {
    // The posted WM_QUIT is what lets runMessageLoop return.
    postMessage(&window, WM_QUIT, 0, 0);
    windowSystem.runMessageLoop();
    EXPECT_TRUE(windowSystem.loopEnded());
    // The late send returns 0 without calling the procedure, so g_handled stays 0.
    std::thread late([&] { EXPECT_EQ(sendMessage(&window, 0x1000, 1, 0), 0u); });
    late.join();
    EXPECT_FALSE(postMessage(&window, 0x1000, 0, 0));
    EXPECT_EQ(g_handled, 0);
}

TEST_F(WindowSystemTest, DialogControlsKeepTheirRules) {
    DialogTemplate t;
    t.id = 0x501;
    Control entry;
    entry.kind = ControlKind::Entry;
    entry.id = 10;
    // A maxLength of 5 cuts the typed "abcdefgh" to "abcde".
    entry.maxLength = 5;
    Control radioA;
    radioA.kind = ControlKind::Radio;
    radioA.id = 11;
    radioA.group = 1;
    // The copy shares group 1, so the two radios exclude each other.
    Control radioB = radioA;
    radioB.id = 12;
    Control ok;
    ok.kind = ControlKind::Button;
    ok.id = DID_OK;
    ok.enabled = false;
    t.controls = {entry, radioA, radioB, ok};
    backend.queueDialogScript([](Dialog& dialog) {
        dialog.typeText(10, "abcdefgh");
        EXPECT_EQ(dialog.controlText(10), "abcde");
        dialog.click(11);
        dialog.click(12);
        EXPECT_FALSE(dialog.isChecked(11));
        EXPECT_TRUE(dialog.isChecked(12));
        dialog.click(DID_OK); // disabled: ignored
        EXPECT_FALSE(dialog.isDismissed());
        dialog.enableControl(DID_OK, true);
        dialog.click(DID_OK);
    });
    // A click on the enabled DID_OK dismisses the dialog with 1.
    EXPECT_EQ(runDialog(&window, ToolkitDefDlgProc, t, nullptr), 1u);
}

TEST(Menu, CheckMarksAndDeletionSearchSubmenus) {
    Menu bar(0x3E8);
    MenuItem options;
    options.id = 0x7E06;
    options.text = "~Options";
    options.submenu = std::make_unique<Menu>(0x7E06);
    MenuItem on;
    on.id = 0x3FF;
    options.submenu->items().push_back(std::move(on));
    bar.items().push_back(std::move(options));
    // The third argument lets the search enter submenus, so 0x3FF is found inside Options. With
    // false at the next call it is not found at the top level.
    EXPECT_TRUE(bar.setItemChecked(0x3FF, true, true));
    EXPECT_TRUE(bar.isItemChecked(0x3FF));
    EXPECT_FALSE(bar.setItemChecked(0x3FF, false, false)) << "not at the top level";
    EXPECT_TRUE(bar.deleteItem(0x3FF, true));
    EXPECT_EQ(bar.findItem(0x3FF), nullptr);
}

TEST(Profile, RoundTripWithPrivateModeAndEscapes) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qorftp-profile-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, which is writable through data().
    const std::string dir = ::mkdtemp(pattern.data());
    // The "sub" directory does not exist yet, so writing and closing the profile must create it.
    const std::string path = dir + "/sub/QORFtp.ini";
    {
        auto profile = Profile::open(path);
        const std::uint32_t flag = 0x01020304;
        profile->writeData("QORFtp", "Flag", &flag, 4);
        // A newline, a backslash and an equals sign must survive the profile's escaping.
        profile->writeString("QORFtp", "Text", "line\nbreak\\back=eq");
        ASSERT_TRUE(profile->close());
    }
    auto profile = Profile::open(path);
    std::uint32_t flag = 0;
    EXPECT_EQ(profile->queryData("QORFtp", "Flag", &flag, 4), 4u);
    EXPECT_EQ(flag, 0x01020304u);
    EXPECT_EQ(profile->queryString("QORFtp", "Text").value_or(""), "line\nbreak\\back=eq");
    EXPECT_EQ(profile->queryData("QORFtp", "Missing", &flag, 4), 0u);
    // The file is expected to be readable and writable by its owner only (0600).
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::remove_all(dir);
}

TEST(Resources, StringTablesAndTheBuiltModule) {
    const auto table =
        parseStringTable("# comment\n0x454\tTitle\n0x43A\t bytes\\n\n1000 panel\r\nbad line\n");
    EXPECT_EQ(table.at(0x454), "Title");
    EXPECT_EQ(table.at(0x43A), " bytes\n");
    EXPECT_EQ(table.at(1000), "panel");
    EXPECT_EQ(table.size(), 3u);

    ensureTestApplication();
    // The path of the built module comes from the environment variable.
    auto module = ResourceModule::load(std::getenv("QORFTP_RESOURCES"));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->loadString(0x454), "QORFtp");
    auto bar = module->loadMenu(0x3E8);
    ASSERT_NE(bar, nullptr);
    for (std::uint32_t command : {0x3EAu, 0x3F7u, 0x3F8u, 0x402u, 0x478u, 0x483u, 0x4AAu, 0x4B3u}) {
        EXPECT_NE(bar->findItem(command), nullptr) << std::hex << command;
    }
    auto defaults = module->dialogTemplate(0x471);
    ASSERT_TRUE(defaults);
    const auto password = std::find_if(defaults->controls.begin(), defaults->controls.end(),
                                       [](const Control& c) { return c.id == 0x473; });
    ASSERT_NE(password, defaults->controls.end());
    EXPECT_TRUE(password->masked) << "the password field must be masked";
    // A file that does not exist gives null rather than an empty module.
    EXPECT_EQ(ResourceModule::load("/nonexistent/QORFtp.rcc"), nullptr);
}

} // namespace
