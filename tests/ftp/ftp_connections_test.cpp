// Several connections to one login: each keeps its own directory, they work
// side by side, a cancel and a logoff reach all of them, and a server that
// takes no more connections says so in a way a batch can act on.

#include "fixtures/ssh_test_server.h"
#include "ftp_test_support.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <future>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

// Runs call on a thread of its own that uses connection `number`.
template <typename Call> auto onConnection(int number, Call call) {
    // The lambda holds its own copies of number and call, so it stays valid once onConnection
    // returns. Anything call captures by reference must outlive the future's get(). The connection
    // is chosen on the new thread because the choice belongs to the thread that makes it (see the
    // check of ftpConnectionInUse below).
    return std::async(std::launch::async, [number, call] {
        ftpUseConnection(number);
        return call();
    });
}

// Polls every 10 ms for at most 20 seconds. A false result lets the caller's ASSERT fail the test
// instead of hanging when the condition never comes.
bool waitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class Connections : public ::testing::Test {
  protected:
    // Puts the test thread back on connection 0, the one a fresh thread starts on, before the
    // logoff ends the login's connections; a test may leave this thread on connection 2.
    void TearDown() override {
        ftpUseConnection(0);
        ftpLogoff();
    }
    TempDir m_local;
    std::string local(const std::string& name) const { return (m_local.path() / name).string(); }
};

// Counts transcript lines by their command, e.g. "USER" counts one line for each connection that
// logged in.
std::size_t countOf(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& line) { return line.starts_with(prefix); }));
}

} // namespace

TEST_F(Connections, EachConnectionOfALoginKeepsItsOwnDirectory) {
    FtpTestServer::Options options;
    options.transcript = true;
    FtpTestServer server(options);
    fs::create_directories(server.rootDir() / "a");
    fs::create_directories(server.rootDir() / "b");
    writeFile(server.rootDir() / "a" / "f", "from a");
    writeFile(server.rootDir() / "b" / "f", "from b");
    const FtpLogin login = FtpLogin::of(server);

    // This thread now uses connection 1. Its first call logs in a connection of its own, whose CWD
    // moves only that connection.
    ASSERT_EQ(ftpUseConnection(1), 0);
    ASSERT_EQ(login.changeDir("a"), 0) << ftpErrorCode();
    ASSERT_EQ(ftpUseConnection(2), 0);
    ASSERT_EQ(login.changeDir("b"), 0) << ftpErrorCode();
    ASSERT_EQ(ftpUseConnection(1), 0);
    ASSERT_EQ(login.get(local("one"), "f"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local("one")), "from a");
    ASSERT_EQ(ftpUseConnection(2), 0);
    ASSERT_EQ(login.get(local("two"), "f"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local("two")), "from b");
    // Connection 0 never moved, and another thread starts on it.
    EXPECT_EQ(onConnection(0, [&] { return login.get(local("zero"), "a/f"); }).get(), 0);
    EXPECT_EQ(readFile(local("zero")), "from a");
    // A fresh thread reports 0 while this thread still holds 2, so each thread keeps its own
    // choice.
    EXPECT_EQ(std::async(std::launch::async, [] { return ftpConnectionInUse(); }).get(), 0);
    EXPECT_EQ(ftpConnectionInUse(), 2);
    // Three logins: connections 1, 2 and 0 each logged in once, on first use.
    EXPECT_EQ(countOf(server.transcript(), "USER"), 3u);

    // A number out of range is refused and the choice stays.
    EXPECT_NE(ftpUseConnection(FTP_MAX_CONNECTIONS), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_NOT_SENT);
    EXPECT_NE(ftpUseConnection(-1), 0);
    EXPECT_EQ(ftpConnectionInUse(), 2);

    // Closing one connection leaves the others; it comes back in its directory.
    ASSERT_EQ(ftpCloseConnection(login.host, login.user, login.password, login.account), 0);
    EXPECT_EQ(countOf(server.transcript(), "QUIT"), 1u);
    ASSERT_EQ(login.get(local("again"), "f"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local("again")), "from b");
    EXPECT_EQ(countOf(server.transcript(), "USER"), 4u);
}

TEST_F(Connections, WorkSideBySideAndACancelOrLogoffReachesEveryOne) {
    FtpTestServer::Options options;
    // 2 MiB at 64 KiB per second is 32 seconds per slow file, far beyond the 5-second waits below.
    options.bytesPerSecond = 64 * 1024; // each slow file takes half a minute
    FtpTestServer server(options);
    const std::string slow = randomBytes(2 * 1024 * 1024, 7);
    writeFile(server.rootDir() / "slow1", slow);
    writeFile(server.rootDir() / "slow2", slow);
    writeFile(server.rootDir() / "small", "small");
    const FtpLogin login = FtpLogin::of(server);

    for (const bool byLogoff : {false, true}) {
        SCOPED_TRACE(byLogoff ? "logoff" : "cancel");
        // Empty directories for each pass: the cancel keeps its partial files,
        // and bytes left over from it must not pass for a download under way.
        TempDir one;
        TempDir two;
        // The pair keeps the error code read on the worker thread itself, where the call failed.
        auto first = onConnection(1, [&] {
            const int result = login.get((one.path() / "slow1").string(), "slow1");
            return std::pair(result, ftpErrorCode());
        });
        // Waits until the download has written its first bytes, so the cancel or logoff lands in
        // the middle of the transfer.
        ASSERT_TRUE(waitUntil([&] { return hiddenBytes(one.path()) > 0; }));
        // While connection 1 moves its file, connection 2 lists and fetches.
        EXPECT_EQ(onConnection(2, [&] { return login.get(local("small"), "small"); }).get(), 0)
            << ftpErrorCode();
        // The slow get is still running after connection 2's small fetch returned, so the two
        // connections did not take turns.
        EXPECT_EQ(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
            << "connection 2 waited for connection 1";
        auto second = onConnection(2, [&] {
            const int result = login.get((two.path() / "slow2").string(), "slow2");
            return std::pair(result, ftpErrorCode());
        });
        ASSERT_TRUE(waitUntil([&] { return hiddenBytes(two.path()) > 0; }));

        // Called from the test thread, which runs neither download, so one call must reach
        // connections 1 and 2 alike.
        if (byLogoff) {
            ftpLogoff();
        } else {
            ftpCancelTransfers();
        }
        // Both end long before their files could have come.
        ASSERT_EQ(first.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        ASSERT_EQ(second.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        // A get returns 1 on failure; both threads report FTP_ERR_ABORTED.
        EXPECT_EQ(first.get(), std::pair(1, FTP_ERR_ABORTED));
        EXPECT_EQ(second.get(), std::pair(1, FTP_ERR_ABORTED));
    }
}

TEST_F(Connections, AServerOutOfConnectionsSaysSoAndTheOthersGoOn) {
    FtpTestServer::Options options;
    // The server takes at most two connections from one address, so the third connection is turned
    // away.
    options.connectionsPerAddress = 2;
    FtpTestServer server(options);
    writeFile(server.rootDir() / "f", "content");
    const FtpLogin login = FtpLogin::of(server);

    // No logoff comes between these calls, so connections 0 and 1 stay open and hold both of the
    // server's places.
    EXPECT_EQ(onConnection(0, [&] { return login.changeDir("/"); }).get(), 0);
    EXPECT_EQ(onConnection(1, [&] { return login.changeDir("/"); }).get(), 0);
    const auto third = onConnection(2, [&] {
                           const int result = login.get(local("third"), "f");
                           return std::pair(result, ftpErrorCode());
                       }).get();
    EXPECT_EQ(third, std::pair(1, FTP_ERR_TOO_MANY_CONNECTIONS));
    // The two open ones go on.
    EXPECT_EQ(onConnection(1, [&] { return login.get(local("second"), "f"); }).get(), 0);
    EXPECT_EQ(readFile(local("second")), "content");

    // Once one is closed, the third gets in.
    EXPECT_EQ(onConnection(
                  1, [&] { return ftpCloseConnection(login.host, login.user, login.password, ""); })
                  .get(),
              0);
    EXPECT_EQ(onConnection(2, [&] { return login.get(local("third"), "f"); }).get(), 0)
        << ftpErrorCode();
}

TEST_F(Connections, ALoginRefusalIsToldApartFromTooManyConnections) {
    // Answers the greeting, USER and PASS, with the given words for PASS. The last read returns
    // once the client drops the connection.
    const auto refuseLogin = [](const std::string& answer) {
        return [answer](ScriptedSession& s) {
            s.reply("220 scripted server");
            s.command(); // USER
            s.reply("331 password please");
            s.command(); // PASS
            s.reply(answer);
            s.command(); // the client goes: end of stream
        };
    };
    std::vector<int> heldOpen;
    // takeControl hands the control socket out of the session, so it stays open after the script
    // ends; the loop below closes it.
    const auto firstStaysIn = [&heldOpen](ScriptedSession& s) {
        s.logIn();
        s.command(); // CWD
        s.reply("250 ok");
        s.command(); // PWD
        s.reply("257 \"/\" is the current directory");
        heldOpen.push_back(s.takeControl());
    };
    // Answers QUIT, so a logoff ends this session cleanly.
    const auto firstLeaves = [](ScriptedSession& s) {
        s.logIn();
        s.command(); // CWD
        s.reply("250 ok");
        s.command(); // PWD
        s.reply("257 \"/\" is the current directory");
        s.command(); // QUIT
        s.reply("221 bye");
    };
    struct Case {
        const char* name;
        std::vector<ScriptedServer::Script> scripts;
        std::uint32_t code;
        bool firstLogsOff = false;
    };
    // A 530 counts as a plain login failure only while no other connection of the login is in.
    // Words naming a limit, a 421, or a refusal or close while another connection is in all count
    // as too many connections.
    const Case cases[] = {
        {"a wrong password", {refuseLogin("530 Login incorrect.")}, FTP_ERR_LOGIN},
        {"a limit in the refusal's words",
         {refuseLogin("530 Sorry, the maximum number of clients (1) for this user are already "
                      "connected.")},
         FTP_ERR_TOO_MANY_CONNECTIONS},
        {"421 at the login",
         {refuseLogin("421 Too many users, try later")},
         FTP_ERR_TOO_MANY_CONNECTIONS},
        {"a plain refusal while the login is in on another connection",
         {firstStaysIn, refuseLogin("530 Login incorrect.")},
         FTP_ERR_TOO_MANY_CONNECTIONS},
        {"a close before the greeting while the login is in on another connection",
         {firstStaysIn, [](ScriptedSession& s) { s.closeControl(); }},
         FTP_ERR_TOO_MANY_CONNECTIONS},
        {"a plain refusal once the other connection has gone",
         {firstLeaves, refuseLogin("530 Login incorrect.")},
         FTP_ERR_LOGIN,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.scripts);
        const FtpLogin login{"ftp://" + server.host(), "user", "secret", ""};
        // With two scripts, connection 0 takes the first session and stays logged in before
        // connection 1 is refused.
        if (c.scripts.size() == 2) {
            ASSERT_EQ(onConnection(0, [&] { return login.changeDir("/"); }).get(), 0);
        }
        // The logoff sends QUIT on connection 0, so no other connection is in when connection 1 is
        // refused.
        if (c.firstLogsOff) {
            ftpLogoff();
        }
        const auto refused = onConnection(1, [&] {
                                 const int result = login.changeDir("/");
                                 return std::pair(result, ftpErrorCode());
                             }).get();
        EXPECT_EQ(refused, std::pair(1, c.code));
        // Closes the client's side, so a script still reading a command sees end of stream and
        // join can return.
        ftpLogoff();
        server.join();
        // heldOpen is filled on the server's thread, so it is read only after join.
        for (const int fd : heldOpen) {
            ::close(fd);
        }
        heldOpen.clear();
    }
}

TEST(SftpConnections, EachConnectionIsASessionWithItsOwnDirectory) {
    ::unsetenv("SSH_AUTH_SOCK");
    SshTestServer server;
    ScopedEnv home{"HOME", server.clientHome().string()};
    ftpSetHostKeyCallback([](const FtpHostKey&) { return FTP_CERTIFICATE_TRUSTED; });
    TempDir local;
    fs::create_directories(server.rootDir() / "a");
    fs::create_directories(server.rootDir() / "b");
    writeFile(server.rootDir() / "a" / "f", "from a");
    writeFile(server.rootDir() / "b" / "f", "from b");
    const FtpLogin login{server.host(), server.user(), "", ""};
    const auto to = [&](const std::string& name) { return (local.path() / name).string(); };

    // Each connection is its own SFTP session, so each keeps its own directory.
    EXPECT_EQ(onConnection(1, [&] { return login.changeDir("a"); }).get(), 0);
    EXPECT_EQ(onConnection(2, [&] { return login.changeDir("b"); }).get(), 0);
    EXPECT_EQ(onConnection(1, [&] { return login.get(to("one"), "f"); }).get(), 0);
    EXPECT_EQ(onConnection(2, [&] { return login.get(to("two"), "f"); }).get(), 0);
    EXPECT_EQ(readFile(local.path() / "one"), "from a");
    EXPECT_EQ(readFile(local.path() / "two"), "from b");
    // Connection 0 stayed where the login starts.
    EXPECT_EQ(onConnection(0, [&] { return login.get(to("zero"), "b/f"); }).get(), 0);
    EXPECT_EQ(readFile(local.path() / "zero"), "from b");
    ftpLogoff();
    ftpSetHostKeyCallback(nullptr);
}
