// The running transfers as the window sees them: the progress of a worker's
// transfer (FTP or SFTP) reaches the registered window about ten times a second
// however fast the count grows, several transfers add up, the user's cancel
// stops them all, and the rate is a moving average.

#include "fixtures/ssh_test_server.h"
#include "ftp/ftp_test_support.h"
#include "ftp/progress.h"

#include "platform/testing/test_backend.h"
#include "platform/window.h"
#include "platform/window_system.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <thread>
#include <vector>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

// What the window saw at each FTPM_PROGRESS: the count posted, and the sums.
struct Seen {
    platform::MsgParam bytes;
    TransferTotals totals;
};
std::vector<Seen> g_seen;

platform::MsgParam recordTotals(platform::WindowHandle, platform::MsgId id, platform::MsgParam mp1,
                                platform::MsgParam) {
    if (id == FTPM_PROGRESS) {
        g_seen.push_back({mp1, transferTotals()});
    }
    return 0;
}

class TransferActivity : public ::testing::Test {
  protected:
    void SetUp() override {
        g_seen.clear();
        m_window.setProc(&recordTotals);
        registerFtpProgressWindow(&m_window);
    }
    void TearDown() override {
        registerFtpProgressWindow(nullptr);
        ftpLogoff();
    }

    int m_argc = 1;
    char m_name[16] = "qorftp_tests";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_application{m_argc, m_argv};
    platform::TestBackend m_backend;
    platform::WindowSystem m_windowSystem{m_backend};
    platform::Window m_window{platform::WindowKind::Client, nullptr, 1};
};

// Downloads on a thread of its own as a worker does, announced with its size.
std::future<int> download(const FtpLogin& login, const fs::path& target, const std::string& name,
                          std::uint64_t size) {
    return std::async(std::launch::async, [=] {
        RunningTransfer transfer(TransferDirection::Download, login.host, name, size);
        const int result = login.get(target.string(), name);
        transfer.finished(result == 0);
        return result;
    });
}

int trustEveryKey(const FtpHostKey&) {
    return FTP_CERTIFICATE_TRUSTED;
}

} // namespace

TEST_F(TransferActivity, TheWindowFollowsAWorkersTransferButNotAListing) {
    FtpTestServer server;
    TempDir local;
    const std::string bytes = randomBytes(8 * 1024 * 1024, 3);
    writeFile(server.rootDir() / "big", bytes);
    const FtpLogin login = FtpLogin::of(server);
    std::future<int> result = download(login, local.path() / "big", "big", bytes.size());
    m_windowSystem.processUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        std::chrono::seconds(60));
    ASSERT_EQ(result.get(), 0) << ftpErrorCode();
    m_windowSystem.processPending();

    ASSERT_GE(g_seen.size(), 3u);
    EXPECT_EQ(g_seen.front().bytes, 0u) << "the start is posted at once";
    const auto largest = std::max_element(g_seen.begin(), g_seen.end(),
                                          [](auto& l, auto& r) { return l.bytes < r.bytes; });
    EXPECT_EQ(largest->bytes, bytes.size());
    EXPECT_EQ(g_seen.back().totals.running, 0) << "the end of the transfer is posted too";

    // A listing's data moves on a thread that announced no transfer.
    g_seen.clear();
    std::thread listing([&] { EXPECT_EQ(login.list((local.path() / "listing").string()), 0); });
    listing.join();
    m_windowSystem.processPending();
    EXPECT_TRUE(g_seen.empty());
}

TEST_F(TransferActivity, TheWindowFollowsSftpTransfersToTheirFullSize) {
    SshTestServer server;
    const ScopedEnv home("HOME", server.clientHome().string());
    const ScopedEnv noAgent("SSH_AUTH_SOCK", "");
    ftpSetHostKeyCallback(trustEveryKey);
    TempDir local;
    // Several windows of requests, with a tail that fills none.
    const std::string bytes = randomBytes(5 * 1024 * 1024 + 321, 9);
    writeFile(server.rootDir() / "down.bin", bytes);
    writeFile(local.path() / "up.bin", bytes);
    const FtpLogin login{server.host(), server.user(), "", ""};
    const struct {
        const char* name;
        TransferDirection direction;
        std::function<int()> transfer;
    } cases[] = {
        {"download", TransferDirection::Download,
         [&] { return login.get((local.path() / "down.bin").string(), "down.bin"); }},
        {"upload", TransferDirection::Upload,
         [&] { return login.put((local.path() / "up.bin").string(), "up.bin"); }},
    };
    for (const auto& c : cases) {
        g_seen.clear();
        std::future<int> result = std::async(std::launch::async, [&] {
            RunningTransfer transfer(c.direction, login.host, c.name, bytes.size());
            const int error = c.transfer();
            transfer.finished(error == 0);
            return error;
        });
        m_windowSystem.processUntil(
            [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            std::chrono::seconds(60));
        ASSERT_EQ(result.get(), 0) << c.name << ": " << ftpLastReply();
        m_windowSystem.processPending();
        ASSERT_GE(g_seen.size(), 2u) << c.name;
        const auto largest = std::max_element(g_seen.begin(), g_seen.end(),
                                              [](auto& l, auto& r) { return l.bytes < r.bytes; });
        EXPECT_EQ(largest->bytes, bytes.size()) << c.name;
        EXPECT_EQ(g_seen.back().totals.running, 0) << c.name;
    }
    EXPECT_TRUE(readFile(server.rootDir() / "up.bin") == bytes);
    ftpSetHostKeyCallback(nullptr);
}

TEST_F(TransferActivity, TransfersAddUpAndACancelStopsThemAll) {
    FtpTestServer::Options slow;
    slow.bytesPerSecond = 1024 * 1024;
    FtpTestServer server(slow);
    TempDir local;
    const std::size_t sizes[] = {5 * 1024 * 1024, 7 * 1024 * 1024};
    writeFile(server.rootDir() / "a", randomBytes(sizes[0], 4));
    writeFile(server.rootDir() / "b", randomBytes(sizes[1], 5));
    writeFile(local.path() / "a", "old a");
    // Two logins, so that the two transfers run side by side.
    FtpLogin first = FtpLogin::of(server);
    FtpLogin second = first;
    second.account = "second";
    const CancelWatch before;

    std::future<int> a = download(first, local.path() / "a", "a", sizes[0]);
    std::future<int> b = download(second, local.path() / "b", "b", 0);
    ASSERT_TRUE(m_windowSystem.processUntil([] {
        const TransferTotals totals = transferTotals();
        return totals.running == 2 && totals.total > 0 && totals.done > 0;
    }));
    const TransferTotals both = transferTotals();
    // The second took its size from the server.
    EXPECT_EQ(both.total, sizes[0] + sizes[1]);
    EXPECT_LE(both.done, both.total);
    EXPECT_FALSE(before.requested());

    cancelRunningTransfers();
    const CancelWatch after;
    EXPECT_EQ(a.get(), 1);
    EXPECT_EQ(b.get(), 1);
    EXPECT_TRUE(before.requested());
    EXPECT_FALSE(after.requested());
    EXPECT_EQ(transferTotals().running, 0);
    EXPECT_EQ(readFile(local.path() / "a"), "old a");
    EXPECT_FALSE(fs::exists(local.path() / "b"));
}

// A fast transfer feeds the count in small pieces, thousands a second: the
// window hears of it about ten times a second, and of the final count.
TEST_F(TransferActivity, ManyCountsInAShortTimeReachItTenTimesASecondAtMost) {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    std::uint64_t fed = 0;
    {
        RunningTransfer transfer(TransferDirection::Download, "host", "big", 0);
        ftp::detail::ProgressTicker ticker(0, 0);
        while (steady_clock::now() - start < milliseconds(350)) {
            for (int piece = 0; piece < 1000; ++piece) {
                ticker.add(7);
                fed += 7;
            }
            std::this_thread::sleep_for(microseconds(200));
        }
        ticker.finish();
        EXPECT_EQ(transferTotals().done, fed);
    }
    const auto elapsed = duration_cast<milliseconds>(steady_clock::now() - start);
    m_windowSystem.processPending();
    ASSERT_GE(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[g_seen.size() - 2].bytes, fed) << "the final count comes before the end";
    // The transfer's start and end, the ticker's start, one a tenth of a second, and its end.
    EXPECT_LE(g_seen.size(), static_cast<std::size_t>(elapsed.count() / 100 + 4))
        << elapsed.count() << " ms";
}

TEST(TransferRateAverage, FollowsChangesSmoothlyAndFallsWhenNothingMoves) {
    using namespace std::chrono;
    TransferRate rate;
    auto now = steady_clock::time_point{};
    std::uint64_t moved = 0;
    const auto run = [&](double bytesPerSecond, int seconds) {
        for (int step = 0; step < seconds * 10; ++step) {
            now += milliseconds(100);
            moved += static_cast<std::uint64_t>(bytesPerSecond / 10);
            rate.update(now, moved);
        }
        return rate.update(now, moved);
    };
    EXPECT_EQ(rate.update(now, 0), 0) << "one point is no rate yet";
    EXPECT_NEAR(run(1e6, 10), 1e6, 1e3) << "a steady rate is shown as it is";
    // After three seconds at three times the speed, about two thirds of the way there.
    EXPECT_NEAR(run(3e6, 3), 1e6 + 2e6 * (1 - std::exp(-1.0)), 2e4);
    EXPECT_LT(run(0, 15), 3e4) << "a stalled transfer's rate falls away";
    rate.reset();
    EXPECT_EQ(rate.update(now, moved), 0);
}
