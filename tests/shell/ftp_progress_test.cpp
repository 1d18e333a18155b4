// The registered window receives FTPM_PROGRESS through the window system while
// a worker downloads: the count of the current transfer, ending at its size,
// about ten times a second however fast the count grows.

#include "ftp/ftp_test_support.h"
#include "ftp/progress.h"

#include "platform/testing/test_backend.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "shell/ftp_progress.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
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

class FtpProgressWindow : public ::testing::Test {
  protected:
    FtpProgressWindow() {
        g_progress.clear();
        window.setProc(&recordProgress);
        registerFtpProgressWindow(&window);
    }
    ~FtpProgressWindow() override { registerFtpProgressWindow(nullptr); }

    int argc = 1;
    char name[17] = "qorftp_ftp_tests";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    platform::TestBackend backend;
    platform::WindowSystem windowSystem{backend};
    platform::Window window{platform::WindowKind::Client, nullptr, 1};
};

} // namespace

TEST_F(FtpProgressWindow, ReceivesTheBytesOfTheRunningTransfer) {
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
    ftpLogoff();

    ASSERT_EQ(result.load(), 0) << ftpErrorCode();
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(g_progress.back(), bytes.size());
    EXPECT_TRUE(std::is_sorted(g_progress.begin(), g_progress.end()));
}

// A fast transfer feeds the count in small pieces, thousands a second: the
// window hears of it about ten times a second, and of the final count.
TEST_F(FtpProgressWindow, ManyCountsInAShortTimeReachItTenTimesASecondAtMost) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    std::uint64_t fed = 0;
    {
        ftp::detail::ProgressTicker ticker(0, 0);
        while (steady_clock::now() - start < milliseconds(350)) {
            for (int piece = 0; piece < 1000; ++piece) {
                ticker.add(7);
                fed += 7;
            }
            std::this_thread::sleep_for(microseconds(200));
        }
        ticker.finish();
    }
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - start);
    windowSystem.processPending();
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(g_progress.back(), fed);
    // The start, one a tenth of a second, and the end.
    EXPECT_LE(g_progress.size(), static_cast<std::size_t>(elapsed.count() / 100 + 2))
        << elapsed.count() << " ms";
}
