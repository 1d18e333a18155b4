// The registered window receives FTPM_PROGRESS through the window system while
// a worker downloads: the count of the current transfer, ending at its size.

#include "ftp/ftp_test_support.h"

#include "platform/testing/test_backend.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "shell/ftp_progress.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <thread>
#include <vector>

using namespace qorftp::test;

namespace {

std::vector<platform::MsgParam> g_progress;

platform::MsgParam recordProgress(platform::WindowHandle, platform::MsgId id,
                                  platform::MsgParam mp1, platform::MsgParam mp2) {
    if (id == FTPM_PROGRESS) {
        g_progress.push_back(mp1);
        EXPECT_EQ(mp2, 0u);
    }
    return 0;
}

} // namespace

TEST(FtpProgressWindow, ReceivesTheBytesOfTheRunningTransfer) {
    int argc = 1;
    char name[] = "qorftp_ftp_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    platform::TestBackend backend;
    platform::WindowSystem windowSystem(backend);
    platform::Window window(platform::WindowKind::Client, nullptr, 1);
    window.setProc(&recordProgress);
    registerFtpProgressWindow(&window);

    FtpTestServer server;
    TempDir local;
    const std::string bytes = randomBytes(8 * 1024 * 1024, 3);
    writeFile(server.rootDir() / "big", bytes);
    std::atomic<int> result{-1};
    std::thread worker(
        [&] { result = FtpLogin::of(server).get((local.path() / "big").string(), "big"); });
    windowSystem.processUntil([&] { return result.load() != -1; }, std::chrono::seconds(60));
    worker.join();
    windowSystem.processPending();
    registerFtpProgressWindow(nullptr);
    ftpLogoff();

    ASSERT_EQ(result.load(), 0) << ftpErrorCode();
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(g_progress.back(), bytes.size());
    EXPECT_TRUE(std::is_sorted(g_progress.begin(), g_progress.end()));
}
