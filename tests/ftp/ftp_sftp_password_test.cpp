// SFTP logins by password, servers that send no long names, servers that
// refuse writes part way or answer them wrongly, and servers that stop
// answering, against paramiko's SFTP server on loopback.

#include "fixtures/sftp_password_server.h"
#include "ftp_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>
#include <vector>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

// Accepts every host key the server shows, so no test stops at the question of trust and only the
// login and the transfers are under test.
int trustEveryKey(const FtpHostKey&) {
    return FTP_CERTIFICATE_TRUSTED;
}

// Each test runs with HOME at an empty directory and no agent socket, so no key can log in and the
// password is the only way in.
class SftpPassword : public ::testing::Test {
  protected:
    // SetUp runs after the members are built, so home already exists and HOME already points at it
    // when .ssh is made there.
    void SetUp() override {
        ::unsetenv("SSH_AUTH_SOCK");
        fs::create_directory(home.path() / ".ssh"); // no keys: the password must do
        ftpSetHostKeyCallback(trustEveryKey);
    }
    // Logs off before the host key callback is cleared, so the session is closed while the
    // callback it was opened with is still set.
    void TearDown() override {
        ftpLogoff();
        ftpSetHostKeyCallback(nullptr);
    }
    // Lists the login's current directory into a local file and reads it back one line per entry;
    // getline drops the line ends, so callers compare bare lines. A failed list is recorded, and
    // whatever the file holds is still returned.
    std::vector<std::string> listing(const FtpLogin& login) {
        const fs::path file = local.path() / "listing";
        EXPECT_EQ(login.list(file.string()), 0) << ftpLastReply();
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Declared before homeEnv, so the directory exists when HOME is set to it and is removed only
    // after HOME is restored, since members are destroyed in reverse order.
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.path().string()};
    TempDir local;
};

TEST_F(SftpPassword, TheHostEntrysPasswordLogsIn) {
    SftpPasswordServer server;
    writeFile(server.rootDir() / "a.txt", "abc");
    // A wrong password must fail as a login error before the right one is tried on the same
    // server.
    const FtpLogin wrong{server.host(), server.user(), "wrong-" + server.password(), ""};
    EXPECT_NE(wrong.changeDir("/"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_LOGIN);

    const FtpLogin login{server.host(), server.user(), server.password(), ""};
    const fs::path copy = local.path() / "a.txt";
    ASSERT_EQ(login.get(copy.string(), "a.txt"), 0) << ftpLastReply();
    EXPECT_EQ(readFile(copy), "abc");
}

TEST_F(SftpPassword, EntriesWithoutLongNamesAreListedFromTheirAttributes) {
    SftpPasswordServer server(SftpPasswordServer::Options{true});
    writeFile(server.rootDir() / "a b.txt", "12345");
    fs::create_directory(server.rootDir() / "dir");
    // Over 4 GiB (sparse: no disk used) and last written in an earlier year.
    const fs::path huge = server.rootDir() / "huge.bin";
    std::ofstream(huge).close();
    // 5 << 30 is 5368709120 bytes, more than 32 bits hold, so the size column must come from a
    // 64-bit value.
    fs::resize_file(huge, 5ULL << 30);
    // Both the access and the modify time are set; a date in an earlier year shows the year where
    // the clock time would be, as in "Mar  4  2020".
    const timespec march2020[2] = {{1583323200, 0}, {1583323200, 0}}; // 2020-03-04 12:00 UTC
    ASSERT_EQ(::utimensat(AT_FDCWD, huge.c_str(), march2020, 0), 0);
    const FtpLogin login{server.host(), server.user(), server.password(), ""};
    auto lines = listing(login);
    // '-' sorts before 'd', so both files come before dir; the test expects a b.txt ahead of
    // huge.bin.
    std::sort(lines.begin(), lines.end());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("-rw-r--r--    1 ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(" 5 "), std::string::npos) << lines[0];
    // " a b.txt" is 8 characters, so the name with its inner space and the blank before it is
    // checked whole.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 8), " a b.txt");
    const std::string hugeEnd = " 5368709120 Mar  4  2020 huge.bin";
    EXPECT_EQ(lines[1].substr(lines[1].size() - hugeEnd.size()), hugeEnd) << lines[1];
    EXPECT_EQ(lines[2].rfind("d", 0), 0u) << lines[2];
    EXPECT_EQ(lines[2].substr(lines[2].size() - 4), " dir");
}

TEST_F(SftpPassword, AWriteRefusedPartWayFailsTheUploadWithTheServersReason) {
    // One MiB is accepted and the upload is 3 MiB plus 5 bytes, so the refusal comes while later
    // writes are still outstanding.
    constexpr long long accepted = 1024 * 1024;
    SftpPasswordServer server(SftpPasswordServer::Options{.refuseWritesFrom = accepted});
    const FtpLogin login{server.host(), server.user(), server.password(), ""};
    const std::string bytes = randomBytes(3 * accepted + 5, 31);
    const fs::path source = local.path() / "source.bin";
    writeFile(source, bytes);
    EXPECT_NE(login.put(source.string(), "up.bin"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_EQ(ftpLastReply(), "up.bin: Disk quota exceeded");
    // Only the first 1048576 bytes are on the server: the file ends exactly where the refusals
    // began.
    EXPECT_TRUE(readFile(server.rootDir() / "up.bin") == bytes.substr(0, accepted))
        << "the writes before the refused one landed where they belong";
    // Every answer of the writes still out was read: the session goes on.
    writeFile(server.rootDir() / "after.txt", "after");
    const fs::path copy = local.path() / "after.txt";
    ASSERT_EQ(login.get(copy.string(), "after.txt"), 0) << ftpLastReply();
    EXPECT_EQ(readFile(copy), "after");
}

TEST_F(SftpPassword, AWrongAnswerToAWriteFailsTheUploadAndTheNextCallConnectsAfresh) {
    // Each garbled answer gets a server of its own; after the failed upload the get must still
    // work, by connecting again.
    for (const char* garble : {"unknown-id", "short"}) {
        SftpPasswordServer server(SftpPasswordServer::Options{.garbleWriteAnswers = garble});
        const FtpLogin login{server.host(), server.user(), server.password(), ""};
        const fs::path source = local.path() / "source.bin";
        writeFile(source, randomBytes(200 * 1024, 32));
        EXPECT_NE(login.put(source.string(), "up.bin"), 0) << garble;
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_REPLY) << garble;
        writeFile(server.rootDir() / "after.txt", "after");
        const fs::path copy = local.path() / "after.txt";
        ASSERT_EQ(login.get(copy.string(), "after.txt"), 0) << garble << ": " << ftpLastReply();
        EXPECT_EQ(readFile(copy), "after") << garble;
    }
}

// A server that stops answering (its process stopped) ends the call with the
// timeout error, while the session is set up and on an open session, instead
// of waiting for it for ever.
TEST_F(SftpPassword, AServerThatStopsAnsweringEndsTheCallWithTheTimeoutError) {
    // Both timeouts are one second, far under the 30-second wait below, so a call that ends at all
    // has ended by its timeout.
    const ScopedEnv connectTimeout("QORFTP_FTP_CONNECT_TIMEOUT_MS", "1000");
    const ScopedEnv replyTimeout("QORFTP_FTP_REPLY_TIMEOUT_MS", "1000");
    SftpPasswordServer server;
    const FtpLogin login{server.host(), server.user(), server.password(), ""};
    const fs::path file = local.path() / "listing";
    // With open true a live session is frozen; with open false the logoff leaves no session, so
    // the freeze hits the setup. The logoff also drops the session of the pass before.
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "on an open session" : "while the session is set up");
        ftpLogoff();
        if (open) {
            ASSERT_EQ(login.changeDir("/"), 0) << ftpLastReply();
        }
        server.freeze();
        // The call runs on its own thread so the test can give up after 30 seconds; the error code
        // is read inside the task, right after the call.
        auto call = std::async(std::launch::async, [&] {
            const int result = login.list(file.string());
            return std::pair(result, ftpErrorCode());
        });
        const bool ended = call.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        // Thawed before get(), so a call still blocked can finish and get() returns.
        server.thaw();
        EXPECT_TRUE(ended) << "the call waited for a server that stopped";
        const auto [result, error] = call.get();
        EXPECT_NE(result, 0);
        EXPECT_EQ(error, FTP_ERR_TIMEOUT);
    }
}

// The server the progress callback stops; it is set to null once frozen, which the last check
// reads as proof the freeze happened.
SftpPasswordServer* g_freezeOnProgress = nullptr;

// A download whose server stops in the middle, once bytes have come, ends
// with the timeout error too.
TEST_F(SftpPassword, ADownloadWhoseServerStopsMidwayEndsWithTheTimeoutError) {
    const ScopedEnv replyTimeout("QORFTP_FTP_REPLY_TIMEOUT_MS", "1000");
    SftpPasswordServer server;
    writeFile(server.rootDir() / "big.bin", randomBytes(32 * 1024 * 1024, 41));
    const FtpLogin login{server.host(), server.user(), server.password(), ""};
    g_freezeOnProgress = &server;
    // The lambda has no captures, so it reaches the server through the global; it freezes on the
    // first report with bytes above zero, once data has come, and only once.
    ftpSetProgressCallback([](std::uint64_t bytes, std::uint64_t) {
        if (bytes > 0 && g_freezeOnProgress != nullptr) {
            g_freezeOnProgress->freeze();
            g_freezeOnProgress = nullptr;
        }
    });
    auto call = std::async(std::launch::async, [&] {
        const int result = login.get((local.path() / "big.bin").string(), "big.bin");
        return std::pair(result, ftpErrorCode());
    });
    const bool ended = call.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Cleared before the thaw so no late progress report acts on the server.
    ftpSetProgressCallback(nullptr);
    server.thaw();
    EXPECT_TRUE(ended) << "the download waited for a server that stopped";
    const auto [result, error] = call.get();
    EXPECT_NE(result, 0);
    EXPECT_EQ(error, FTP_ERR_TIMEOUT);
    EXPECT_EQ(g_freezeOnProgress, nullptr) << "the server was stopped mid-way";
}

// Silence is counted from the call's start: a session idle for longer than
// the timeout, whose server then takes a while to answer, is not timed out.
TEST_F(SftpPassword, ASlowAnswerAfterAnIdleStretchIsNoSilence) {
    // The 2500 ms idle stretch is longer than the 2000 ms timeout and the 600 ms freeze is
    // shorter, so only silence counted from before the call would time this list out.
    const ScopedEnv replyTimeout("QORFTP_FTP_REPLY_TIMEOUT_MS", "2000");
    SftpPasswordServer server;
    const FtpLogin login{server.host(), server.user(), server.password(), ""};
    ASSERT_EQ(login.changeDir("/"), 0) << ftpLastReply();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    server.freeze();
    // Thaws while the list is waiting, so its answer comes late but within the timeout counted
    // from the list's own start.
    std::thread thaw([&server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        server.thaw();
    });
    EXPECT_EQ(login.list((local.path() / "listing").string()), 0) << ftpErrorCode();
    thaw.join();
}

} // namespace
