// The user's cancel ends a call wherever it waits for the server: for the
// connection, the greeting, the TLS handshake or a reply, long before any
// timeout, and the next call connects afresh; over FTP and over SFTP.

#include "fixtures/sftp_password_server.h"
#include "ftp_test_support.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

using namespace qorftp::test;

namespace {

// Runs the call on a thread of its own and cancels until it returns: a cancel
// reaches only the calls running when it comes. Gives the call's error code.
std::uint32_t cancelWhileItWaits(const std::function<int()>& call) {
    auto result = std::async(std::launch::async,
                             [&call] { return call() != 0 ? ftpErrorCode() : std::uint32_t{0}; });
    while (result.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
        ftpCancelTransfers();
    }
    return result.get();
}

// A listener whose queue is full: a further connect hears nothing back.
class FullListener {
  public:
    FullListener() : m_listener(listenOnLoopback(0, m_port)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(m_port));
        const socklen_t length = sizeof address;
        for (int& filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
        }
    }
    ~FullListener() {
        for (const int filler : m_fillers) {
            ::close(filler);
        }
        ::close(m_listener);
    }
    std::string host(const std::string& scheme) const {
        return scheme + "127.0.0.1:" + std::to_string(m_port);
    }

  private:
    int m_port = 0; // before m_listener, which sets it
    int m_listener = -1;
    int m_fillers[3] = {-1, -1, -1};
};

class CancelAWait : public ::testing::Test {
  protected:
    void TearDown() override { ftpLogoff(); }
    // Long enough that only the cancel can end a call with code 6.
    ScopedEnv m_connect{"QORFTP_FTP_CONNECT_TIMEOUT_MS", "120000"};
    ScopedEnv m_reply{"QORFTP_FTP_REPLY_TIMEOUT_MS", "120000"};
};

} // namespace

TEST_F(CancelAWait, ForTheConnection) {
    const FullListener listener;
    for (const char* scheme : {"ftp://", "sftp://"}) {
        SCOPED_TRACE(scheme);
        const FtpLogin login{listener.host(scheme), "user", "secret", ""};
        EXPECT_EQ(cancelWhileItWaits([&] { return login.changeDir("/"); }), FTP_ERR_ABORTED);
    }
}

namespace {

int trustEveryKey(const FtpHostKey&) {
    return FTP_CERTIFICATE_TRUSTED;
}

} // namespace

TEST_F(CancelAWait, OfAnSftpServerThatStoppedBeforeItsGreetingOrBeforeAReply) {
    const TempDir home;
    const ScopedEnv homeEnv("HOME", home.path().string());
    std::filesystem::create_directory(home.path() / ".ssh"); // no keys: the password logs in
    ::unsetenv("SSH_AUTH_SOCK");
    ftpSetHostKeyCallback(trustEveryKey);
    SftpPasswordServer server;
    const FtpLogin login{server.host(), server.user(), server.password(), ""};
    for (const bool open : {false, true}) {
        SCOPED_TRACE(open ? "a reply on an open session" : "the greeting");
        ftpLogoff();
        if (open) {
            ASSERT_EQ(login.changeDir("/"), 0) << ftpLastReply();
        }
        server.freeze();
        EXPECT_EQ(cancelWhileItWaits([&] { return login.changeDir("/"); }), FTP_ERR_ABORTED);
        server.thaw();
        EXPECT_EQ(login.changeDir("/"), 0) << "the next call connects afresh";
    }
    ftpSetHostKeyCallback(nullptr);
}

TEST_F(CancelAWait, ForTheGreetingTheHandshakeOrAReplyAndTheNextCallConnectsAfresh) {
    struct Case {
        const char* what;
        const char* scheme;
        ScriptedServer::Script stall; // answers up to the wait, then nothing
    };
    const Case cases[] = {
        {"greeting", "ftp://", [](ScriptedSession&) {}},
        {"TLS handshake", "ftpes://",
         [](ScriptedSession& s) {
             s.reply("220 ready");
             s.command(); // AUTH TLS
             s.reply("234 go ahead");
         }},
        {"reply to CWD", "ftp://",
         [](ScriptedSession& s) {
             s.logIn();
             s.command(); // CWD
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stalled session holds until the cancelled call is over.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::vector<ScriptedServer::Script> scripts{[&c, released](ScriptedSession& s) {
            c.stall(s);
            released.wait();
        }};
        const bool plain = std::string(c.scheme) == "ftp://";
        if (plain) {
            scripts.push_back([](ScriptedSession& s) {
                s.logIn();
                s.command(); // CWD
                s.reply("250 ok");
                s.command(); // PWD
                s.reply("257 \"/pub\"");
                s.command(); // QUIT
                s.reply("221 bye");
            });
        }
        ScriptedServer server(std::move(scripts));
        const FtpLogin login{c.scheme + server.host(), "user", "secret", ""};
        EXPECT_EQ(cancelWhileItWaits([&] { return login.changeDir("/pub"); }), FTP_ERR_ABORTED);
        release.set_value();
        if (plain) {
            EXPECT_EQ(login.changeDir("/pub"), 0) << ftpErrorCode();
        }
        ftpLogoff();
        server.join();
    }
}
