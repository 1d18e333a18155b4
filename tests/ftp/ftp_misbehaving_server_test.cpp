// Servers that break the protocol, stall or vanish: each ends in a clear
// error code, never a hang, and never in a local file that looks complete.

#include "ftp_test_support.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

// The scripted peer speaks plain FTP only: ftp:// keeps AUTH TLS out of the transcripts.
FtpLogin loginAt(const ScriptedServer& server) {
    // Fields go in the order host, user, password, account; the empty account means no ACCT is
    // expected unless a test sets one, as the account test does later.
    return {"ftp://" + server.host(), "user", "secret", ""};
}

// Answers the SIZE and MDTM that a binary download asks first: this server
// tells neither, so nothing is kept for a resume.
void noFileFacts(ScriptedSession& session) {
    // SIZE comes before MDTM, the order the account test's transcript also shows for a binary
    // download; both get 502, so the client learns neither a size nor a time.
    session.command(); // SIZE
    session.reply("502 no SIZE here");
    session.command(); // MDTM
    session.reply("502 no MDTM here");
}

// Each test gets a fresh temporary directory, and TearDown logs off so that a connection left open
// by a failed expectation cannot carry into the next test.
class MisbehavingServer : public ::testing::Test {
  protected:
    void TearDown() override { ftpLogoff(); }
    TempDir m_local;
    std::string local(const std::string& name) const { return (m_local.path() / name).string(); }
    // The names come unsorted, which is enough here: every comparison is against an empty list or
    // a single name, and both show whether a temporary or partial file stayed behind.
    std::vector<std::string> localNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_local.path())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

} // namespace

// Every case fails before a data transfer could start, so each get must return nonzero with the
// case's code and leave the local directory empty.
TEST_F(MisbehavingServer, BrokenRepliesEndInErrorCodes) {
    struct Case {
        const char* name;
        // Runs the server side of the one control connection the case accepts.
        std::function<void(ScriptedSession&)> script;
        // The value ftpErrorCode() must return after the failed get.
        std::uint32_t code;
    };
    const Case cases[] = {
        {"greeting without a code", [](ScriptedSession& s) { s.reply("hello, this is FTP"); },
         FTP_ERR_REPLY},
        {"over-long reply line",
         [](ScriptedSession& s) { s.sendRaw("220 " + std::string(100000, 'x') + "\r\n"); },
         FTP_ERR_REPLY},
        {"multi-line reply that never ends",
         [](ScriptedSession& s) {
             s.reply("220-welcome");
             // sendRaw returns false once the client has closed, which ends the loop early;
             // otherwise it stops after 200000 lines of 25 bytes, 5000000 bytes in all, so the
             // client must give up on a reply that never ends instead of reading it to the end.
             for (int i = 0; i < 200000 && s.sendRaw("220-still welcoming you\r\n"); ++i) {
             }
         },
         FTP_ERR_REPLY},
        {"PASV with nonsense numbers",
         [](ScriptedSession& s) {
             // The login succeeds, TYPE and the file facts are answered, and EPSV gets 500, so the
             // client falls back to PASV.
             s.logIn();
             s.command(); // TYPE
             s.reply("200 ok");
             noFileFacts(s);
             s.command(); // EPSV
             s.reply("500 what?");
             s.command(); // PASV
             // The fifth number is the high byte of the port, port = p1 * 256 + p2, and 999 does
             // not fit in a byte, so no port can be formed from this reply.
             s.reply("227 Entering Passive Mode (127,0,0,1,999,1)");
             // Waits for whatever the client sends next, or for its close, so the script does not
             // end before the client has judged the reply.
             s.command();
         },
         FTP_ERR_REPLY},
        {"EPSV with a port out of range",
         [](ScriptedSession& s) {
             s.logIn();
             s.command();
             s.reply("200 ok");
             noFileFacts(s);
             s.command();
             // 99999 is above 65535, the largest TCP port.
             s.reply("229 Entering Extended Passive Mode (|||99999|)");
             s.command();
         },
         FTP_ERR_REPLY},
        {"greeting that is forever about to come",
         [](ScriptedSession& s) {
             // 120 is only a preliminary reply; after fifty of them the script stops sending, and
             // the expected outcome is a reply error rather than an endless wait.
             for (int i = 0; i < 50; ++i) {
                 s.reply("120 ready in a moment");
             }
         },
         FTP_ERR_REPLY},
        {"server closes in the greeting", [](ScriptedSession& s) { s.closeControl(); },
         FTP_ERR_CLOSED},
        {"421 instead of a greeting", [](ScriptedSession& s) { s.reply("421 too many users"); },
         FTP_ERR_TOO_MANY_CONNECTIONS},
    };
    // A fresh scripted server per case, so no case sees the state of another.
    for (const Case& c : cases) {
        ScriptedServer server(c.script);
        // The case name goes with each failure message so that a broken case can be told apart in
        // the loop.
        EXPECT_NE(loginAt(server).get(local("f"), "f"), 0) << c.name;
        EXPECT_EQ(ftpErrorCode(), c.code) << c.name;
        ftpLogoff(); // ends the client side so that the script can end
        EXPECT_TRUE(localNames().empty()) << c.name;
    }
}

namespace {

// What the plain login callback was asked, and what it answers.
struct PlainLoginRecord {
    // How often the callback ran; each case expects either one call or none.
    int calls = 0;
    // The default answer refuses, so a record reset with {} refuses until a case sets its own
    // answer.
    int answer = FTP_PLAIN_LOGIN_REFUSED;
    std::string server;
    bool passwordGoesOut = false;
};
// Global because the callback is a plain function with no captures; it is reset at the start of
// every case.
PlainLoginRecord g_plainLogin;

// Keeps what the client passed in and returns whatever answer the current case chose.
int recordPlainLogin(const FtpPlainLogin& login) {
    ++g_plainLogin.calls;
    g_plainLogin.server = login.server;
    g_plainLogin.passwordGoesOut = login.passwordGoesOut;
    return g_plainLogin.answer;
}

} // namespace

TEST_F(MisbehavingServer, NoLoginGoesOutInTheClearWithoutTheUsersYes) {
    constexpr int NoCallback = -1;
    // The answer goes out through sendRaw, so the CR LF is part of the text.
    const char* const refused = "500 AUTH not understood\r\n";
    // The full exchange of a login that went through in the clear: the refused AUTH TLS, then the
    // login, the NOOP and the logoff.
    const std::vector<std::string> loggedIn = {"AUTH TLS", "USER user", "PASS secret", "NOOP",
                                               "QUIT"};
    struct Case {
        const char* scheme;
        const char* password;
        const char* answer; // to AUTH TLS, CR LF included
        int plainAnswer;    // of the plain login callback
        std::uint32_t code;
        // The value ftpEncryptionProblem() must report, 0 where there is none.
        int problem;
        std::vector<std::string> transcript;
    };
    // The first four cases use a bare host with a password and vary only the callback: none
    // installed, refused, downgraded, or allowed; only the allowed one sends USER, and each of the
    // others stops after AUTH TLS.
    const Case cases[] = {
        // A bare host whose server knows no TLS asks before the login goes out.
        {"",
         "secret",
         refused,
         NoCallback,
         FTP_ERR_ENCRYPTION,
         FTP_TLS_PLAIN_REFUSED,
         {"AUTH TLS"}},
        {"",
         "secret",
         refused,
         FTP_PLAIN_LOGIN_REFUSED,
         FTP_ERR_ENCRYPTION,
         FTP_TLS_PLAIN_REFUSED,
         {"AUTH TLS"}},
        {"",
         "secret",
         refused,
         FTP_PLAIN_LOGIN_DOWNGRADED,
         FTP_ERR_ENCRYPTION,
         FTP_TLS_DOWNGRADED,
         {"AUTH TLS"}},
        {"", "secret", refused, FTP_PLAIN_LOGIN_ALLOWED, 0, 0, loggedIn},
        // Without a password nothing secret goes out: no question needed.
        {"", "", refused, NoCallback, 0, 0, {"AUTH TLS", "USER user", "PASS", "NOOP", "QUIT"}},
        {"ftpes://",
         "secret",
         refused,
         FTP_PLAIN_LOGIN_ALLOWED,
         FTP_ERR_ENCRYPTION,
         FTP_TLS_NOT_OFFERED,
         {"AUTH TLS"}},
        // Bytes behind the 234 come before the handshake, from anyone on the
        // path: never a reply of the session.
        {"ftpes://",
         "secret",
         "234 go ahead\r\n230 in without a password\r\n",
         NoCallback,
         FTP_ERR_REPLY,
         0,
         {"AUTH TLS"}},
    };
    for (const Case& c : cases) {
        // One control connection: greeting, the AUTH TLS command, then the case's raw answer; the
        // rest runs only if the client goes on in the clear.
        ScriptedServer server([&c](ScriptedSession& s) {
            s.reply("220 ready");
            s.command();
            s.sendRaw(c.answer);
            if (s.command().empty()) { // USER, or the end when the client gave up
                return;
            }
            // Ordinary replies from here on, since the client only gets here in the clear after
            // refused TLS.
            s.reply("331 password");
            s.command();
            s.reply("230 in");
            s.command(); // NOOP
            s.reply("200 ok");
            s.command(); // QUIT
            s.reply("221 bye");
        });
        // The host is rebuilt from the case's scheme; an empty scheme leaves a bare host, on which
        // the client still tries AUTH TLS first, as every transcript shows.
        FtpLogin login = loginAt(server);
        login.host = c.scheme + server.host();
        login.password = c.password;
        // The trace names the case in every failure inside this iteration.
        SCOPED_TRACE(login.host + " " + c.answer + " " + std::to_string(c.plainAnswer));
        // Reset first so that the count and the reported server belong to this case alone.
        g_plainLogin = {};
        g_plainLogin.answer = c.plainAnswer;
        ftpSetPlainLoginCallback(c.plainAnswer == NoCallback ? nullptr : &recordPlainLogin);
        // The NOOP forces a login, which is where the TLS question arises; the transcript ends in
        // NOOP and QUIT only when the login went through.
        const int result = login.quote("NOOP");
        ftpSetPlainLoginCallback(nullptr);
        // A success counts as code 0, so the allowed and passwordless cases compare against 0.
        EXPECT_EQ(result != 0 ? ftpErrorCode() : 0, c.code);
        EXPECT_EQ(ftpEncryptionProblem(), c.problem);
        ftpLogoff();
        // Joined before reading the transcript, so the script has recorded every command the
        // client sent.
        server.join();
        EXPECT_EQ(server.transcript(), c.transcript);
        if (c.plainAnswer != NoCallback && c.scheme[0] == '\0') {
            EXPECT_EQ(g_plainLogin.calls, 1);
            EXPECT_EQ(g_plainLogin.server, server.host());
            EXPECT_TRUE(g_plainLogin.passwordGoesOut);
        } else {
            EXPECT_EQ(g_plainLogin.calls, 0);
        }
    }
}

TEST_F(MisbehavingServer, CloseInTheMiddleOfADownloadKeepsTheOldFile) {
    // Old content that a failed download must leave as it was.
    writeFile(local("f"), "old local content");
    ScriptedServer server([](ScriptedSession& s) {
        s.logIn();
        s.command(); // TYPE I
        s.reply("200 ok");
        noFileFacts(s);
        s.passiveData();
        s.command(); // RETR f
        s.reply("150 here it comes");
        // 100000 bytes arrive and the data connection closes normally; only the missing 226 on the
        // control connection tells that the transfer did not complete.
        s.sendData(std::string(100000, 'n'));
        s.closeData();
        s.closeControl(); // no 226: the transfer did not complete
    });
    EXPECT_NE(loginAt(server).get(local("f"), "f"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
    // The old content is still there, and the directory holds only f, so no partial copy remains
    // beside it.
    EXPECT_EQ(readFile(local("f")), "old local content");
    EXPECT_EQ(localNames(), std::vector<std::string>{"f"});
}

TEST_F(MisbehavingServer, AnUploadTheServerStoredShortFailsAndTheConnectionGoesOn) {
    const std::string bytes = randomBytes(100000, 31);
    writeFile(local("up.bin"), bytes);
    // The client asks SIZE after the 226 and compares the answer with the 100000 bytes it sent.
    const struct {
        const char* sizeAnswer; // the server's answer to SIZE after the 226
        std::uint32_t error;
    } cases[] = {
        {"213 100000", 0},
        {"213 40000", FTP_ERR_ABORTED},
        {"213 100001", FTP_ERR_ABORTED},
        {"502 no SIZE here", 0}, // a server that tells no size is taken at its 226
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sizeAnswer);
        // Filled in on the server's thread, and read only after join, once the script has ended.
        std::string received;
        ScriptedServer server([&](ScriptedSession& s) {
            s.logIn();
            s.command(); // TYPE I
            s.reply("200 ok");
            s.passiveData();
            s.command(); // STOR
            s.reply("150 go ahead");
            // Reads everything the client sends on the data connection.
            received = s.receiveData();
            s.reply("226 stored");
            s.command(); // SIZE
            s.reply(c.sizeAnswer);
            s.command(); // NOOP
            s.reply("200 ok");
            s.command(); // QUIT
            s.reply("221 bye");
        });
        const FtpLogin login = loginAt(server);
        const int result = login.put(local("up.bin"), "up.bin");
        // A success counts as 0, so the matching size and the server without SIZE expect 0, and
        // both wrong sizes expect FTP_ERR_ABORTED.
        EXPECT_EQ(result == 0 ? 0 : ftpErrorCode(), c.error);
        if (result != 0) {
            // c.sizeAnswer + 4 skips the "213 " prefix: for "213 40000" the message reads "up.bin:
            // the server holds 40000 of 100000 bytes".
            EXPECT_EQ(ftpLastReply(), std::string("up.bin: the server holds ") +
                                          (c.sizeAnswer + 4) + " of 100000 bytes");
        }
        // The script serves a single connection, so this NOOP succeeds only if the client kept the
        // connection it used for the upload.
        EXPECT_EQ(login.quote("NOOP"), 0) << "the same connection goes on";
        ftpLogoff();
        server.join();
        // The server received every byte in every case, so the only failures come from the size
        // the SIZE reply reports.
        EXPECT_TRUE(received == bytes);
        // Index 5 follows USER, PASS, TYPE I, the passive command and STOR.
        EXPECT_EQ(server.transcript()[5], "SIZE up.bin");
    }
}

TEST_F(MisbehavingServer, LoginAsksForTheAccountAndPassiveFallsBackInOrder) {
    ScriptedServer server([](ScriptedSession& s) {
        s.reply("220 ready");
        s.command();
        s.reply("331 password");
        s.command();
        // 332 asks for an account, which the client answers with ACCT from login.account.
        s.reply("332 account please");
        s.command();
        s.reply("230 in");
        s.command();
        s.reply("200 type set");
        noFileFacts(s);
        s.command();
        // EPSV is refused, so the client has to fall back to PASV.
        s.reply("502 no EPSV here");
        s.command();
        // The port splits into high and low bytes: port 50000 is sent as 195,80, since 195 * 256 +
        // 80 = 50000.
        const int port = s.listenForData();
        // The address part names a host the client must ignore.
        s.reply("227 Entering Passive Mode (192,0,2,1," + std::to_string(port / 256) + "," +
                std::to_string(port % 256) + ")");
        // Accepted only after the 227 is sent, because the client connects only once it has read
        // that reply.
        s.acceptData();
        s.command();
        s.reply("150 sending");
        s.sendData("payload");
        s.closeData();
        s.reply("226 done");
        s.command(); // QUIT at logoff
        s.reply("221 bye");
    });
    FtpLogin login = loginAt(server);
    login.account = "acct-7";
    // The remote name holds a space and must reach SIZE, MDTM and RETR unchanged.
    ASSERT_EQ(login.get(local("f"), "remote name.txt"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local("f")), "payload");
    ftpLogoff();
    server.join();
    const std::vector<std::string> expected = {"USER user",
                                               "PASS secret",
                                               "ACCT acct-7",
                                               "TYPE I",
                                               "SIZE remote name.txt",
                                               "MDTM remote name.txt",
                                               "EPSV",
                                               "PASV",
                                               "RETR remote name.txt",
                                               "QUIT"};
    EXPECT_EQ(server.transcript(), expected);
}

TEST_F(MisbehavingServer, ARefusalsReplyLineStaysWithTheErrorAndNeverShowsThePassword) {
    ScriptedServer login([](ScriptedSession& s) {
        s.reply("220 ready");
        s.command();
        s.reply("331 password");
        s.command();
        // The password text appears twice in the refusal.
        s.reply("530 Login incorrect for user with secret, try secret again");
    });
    EXPECT_NE(loginAt(login).changeDir("/x"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_LOGIN);
    // Each occurrence of the password in the reply line is masked, not only the first.
    EXPECT_EQ(ftpLastReply(), "530 Login incorrect for user with ****, try **** again");
    login.join();

    ScriptedServer refusing([](ScriptedSession& s) {
        s.logIn();
        // An empty line means the client has closed, which ends the loop.
        for (std::string line = s.command(); !line.empty(); line = s.command()) {
            if (line == "CWD gone") {
                s.sendRaw("550-No such\x01 directory\r\n550 End\r\n");
            } else if (line == "CWD here") {
                s.reply("250 ok");
            } else if (line == "PWD") {
                s.reply("257 \"/here\"");
            } else {
                // Any other command, QUIT at logoff, ends the session.
                s.reply("221 bye");
                break;
            }
        }
    });
    FtpLogin user = loginAt(refusing);
    EXPECT_NE(user.changeDir("gone"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    // The first line of a reply of many, control characters made blanks.
    EXPECT_EQ(ftpLastReply(), "550 No such  directory");
    ASSERT_EQ(user.changeDir("here"), 0);
    // A call that succeeds clears the reply line left by the refusal before it.
    EXPECT_EQ(ftpLastReply(), "") << "a call that worked carries no refusal";
    ftpLogoff();
    refusing.join();

    // A failure with no server to answer has no reply line.
    const FtpLogin nobody{"127.0.0.1:1", "u", "p", ""};
    EXPECT_NE(nobody.changeDir("/"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_CONNECT);
    EXPECT_EQ(ftpLastReply(), "");
}

TEST_F(MisbehavingServer, AsciiUploadSendsCrLfOnTheWire) {
    std::string received;
    ScriptedServer server([&received](ScriptedSession& s) {
        s.logIn();
        s.command(); // TYPE A
        s.reply("200 ok");
        s.passiveData();
        s.command(); // STOR
        s.reply("150 go ahead");
        received = s.receiveData();
        s.closeData();
        s.reply("226 stored");
        s.command(); // QUIT
        s.reply("221 bye");
    });
    // The text has an empty line and ends without a newline.
    writeFile(local("unix.txt"), "alpha\nbeta\n\ngamma");
    ASSERT_EQ(loginAt(server).put(local("unix.txt"), "unix.txt", FTP_TYPE_ASCII), 0)
        << ftpErrorCode();
    ftpLogoff();
    server.join();
    // Every LF becomes CR LF, the empty line gives two pairs in a row, and "gamma" gets no line
    // end added.
    EXPECT_EQ(received, "alpha\r\nbeta\r\n\r\ngamma");
    // Index 2 follows USER and PASS; index 4 follows TYPE A and the passive command.
    EXPECT_EQ(server.transcript()[2], "TYPE A");
    EXPECT_EQ(server.transcript()[4], "STOR unix.txt");
}

TEST_F(MisbehavingServer, ConnectionClosedAsACallBeginsIsReopenedInItsDirectory) {
    // The server drops the idle connection only when the next command comes,
    // so the call itself must notice, reconnect, go back and try once more.
    ScriptedServer server(
        std::vector<ScriptedServer::Script>{[](ScriptedSession& s) {
                                                s.logIn();
                                                s.command();
                                                s.reply("250 ok");
                                                s.command();
                                                // The PWD reply gives the client the absolute
                                                // directory, /data/in, that it uses on the next
                                                // connection.
                                                s.reply("257 \"/data/in\" is current");
                                                // The DELE gets 421 and the connection closes, so
                                                // the client has to reconnect.
                                                s.command();
                                                s.reply("421 idle too long, bye");
                                                s.closeControl();
                                            },
                                            [](ScriptedSession& s) {
                                                s.logIn();
                                                // The client returns with the absolute CWD it
                                                // learned from PWD rather than repeating "CWD in".
                                                s.command();
                                                s.reply("250 ok");
                                                s.command();
                                                // The DELE is tried once more on the new connection.
                                                s.reply("250 deleted");
                                                s.command();
                                                s.reply("221 bye");
                                            }});
    const FtpLogin login = loginAt(server);
    ASSERT_EQ(login.changeDir("in"), 0) << ftpErrorCode();
    ASSERT_EQ(login.deleteFile("old.txt"), 0) << ftpErrorCode();
    ftpLogoff();
    server.join();
    const std::vector<std::string> expected = {
        "USER user", "PASS secret", "CWD in",       "PWD",          "DELE old.txt",
        "USER user", "PASS secret", "CWD /data/in", "DELE old.txt", "QUIT"};
    EXPECT_EQ(server.transcript(), expected);
}

// The server tells no directory (PWD refused): the connection's place is only
// known as the CWDs that led there, and a new connection must take them all.
TEST_F(MisbehavingServer, ANewConnectionTakesEveryStepOfAnUntoldDirectory) {
    ScriptedServer server(std::vector<ScriptedServer::Script>{
        [](ScriptedSession& s) {
            s.logIn();
            // Two rounds of CWD then a refused PWD, for a and then b, so the client cannot learn
            // an absolute path.
            for (int step = 0; step < 2; ++step) {
                s.command(); // CWD
                s.reply("250 ok");
                s.command(); // PWD
                s.reply("500 PWD not understood");
            }
            // The DELE gets 421 and the connection closes.
            s.command();
            s.reply("421 idle too long, bye");
            s.closeControl();
        },
        [](ScriptedSession& s) {
            s.logIn();
            // Answers 250 to every command until QUIT or the client's close; the transcript then
            // shows that CWD a and CWD b are replayed in order, with no PWD.
            for (std::string line = s.command(); !line.empty() && line != "QUIT";
                 line = s.command()) {
                s.reply("250 ok");
            }
            s.reply("221 bye");
        }});
    const FtpLogin login = loginAt(server);
    ASSERT_EQ(login.changeDir("a"), 0) << ftpErrorCode();
    ASSERT_EQ(login.changeDir("b"), 0) << ftpErrorCode();
    ASSERT_EQ(login.deleteFile("old.txt"), 0) << ftpErrorCode();
    ftpLogoff();
    server.join();
    const std::vector<std::string> expected = {
        "USER user", "PASS secret", "CWD a", "PWD",   "CWD b",        "PWD", "DELE old.txt",
        "USER user", "PASS secret", "CWD a", "CWD b", "DELE old.txt", "QUIT"};
    EXPECT_EQ(server.transcript(), expected);
}

// A refused absolute CWD on a connection opened without going back: that
// connection is in the login directory, not where the session was, so the
// next call that depends on the directory must not use it.
TEST_F(MisbehavingServer, ARefusedAbsoluteChangeAfterADropLeavesTheNextDownloadInItsDirectory) {
    ScriptedServer server(std::vector<ScriptedServer::Script>{
        [](ScriptedSession& s) {
            s.logIn();
            s.command(); // CWD /data
            s.reply("250 ok");
            s.command(); // PWD
            s.reply("257 \"/data\" is current");
            // The connection closes without a reply to the next command.
            s.closeControl();
        },
        [](ScriptedSession& s) {
            s.logIn();
            // The client opens this connection for an absolute CWD and sends it straight after the
            // login, without first going back to /data.
            s.command(); // CWD /nope
            s.reply("550 no such directory");
            // The download must not go on here: the transcript shows a third login instead, so the
            // client gave up this connection after the refusal.
            if (!s.command().empty()) { // the download would go on here
                s.reply("421 wrong directory");
            }
        },
        [](ScriptedSession& s) {
            s.logIn();
            // A connection that is sure of its directory goes back to /data before TYPE A.
            s.command(); // CWD /data
            s.reply("250 ok");
            s.command(); // TYPE A
            s.reply("200 ok");
            s.passiveData();
            s.command(); // RETR f
            s.reply("150 here it comes");
            // Under ASCII the CR LF arrives locally as a bare LF.
            s.sendData("in data\r\n");
            s.closeData();
            s.reply("226 done");
            s.command();
            s.reply("221 bye");
        }});
    const FtpLogin login = loginAt(server);
    ASSERT_EQ(login.changeDir("/data"), 0) << ftpErrorCode();
    EXPECT_NE(login.changeDir("/nope"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    ASSERT_EQ(login.get(local("f"), "f", FTP_TYPE_ASCII), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local("f")), "in data\n");
    ftpLogoff();
    server.join();
    const std::vector<std::string> expected = {
        "USER user", "PASS secret", "CWD /data", "PWD",    "USER user", "PASS secret", "CWD /nope",
        "USER user", "PASS secret", "CWD /data", "TYPE A", "EPSV",      "RETR f",      "QUIT"};
    EXPECT_EQ(server.transcript(), expected);
}

// Many servers end a command at a bare LF: none in a text of the caller may
// reach the wire, or a second command rides along.
TEST_F(MisbehavingServer, NoTextWithABareLineFeedReachesTheServer) {
    // Kept for the whole test, so a call that waits for a reply the server never sends fails after
    // 3000 ms instead of stalling the loop.
    const ScopedEnv replyTimeout("QORFTP_FTP_REPLY_TIMEOUT_MS", "3000");
    ScriptedServer server([](ScriptedSession& s) {
        s.reply("220 scripted server");
        // The server knows only the login, EPSV, TYPE, NOOP and QUIT; anything else drops the data
        // connection and gets 550.
        for (std::string line = s.command(); !line.empty(); line = s.command()) {
            if (line.starts_with("USER")) {
                s.reply("331 password please");
            } else if (line.starts_with("PASS")) {
                s.reply("230 logged in");
            } else if (line == "EPSV") {
                const int port = s.listenForData();
                s.reply("229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)");
                s.acceptData();
            } else if (line.starts_with("TYPE") || line == "NOOP") {
                s.reply("200 ok");
            } else if (line == "QUIT") {
                s.reply("221 bye");
                return;
            } else {
                s.closeData();
                s.reply("550 not here");
            }
        }
    });
    writeFile(local("up"), "upload");
    // Starts with a bare LF, which would end the real command early on a server that accepts LF as
    // a line end.
    const std::string smuggled = "\nDELE victim";
    const FtpLogin login = loginAt(server);
    // Three copies of the login, each with one field carrying the smuggled line.
    FtpLogin user = login, password = login, account = login;
    user.user += smuggled;
    password.password += smuggled;
    account.account = "acct" + smuggled;
    const struct {
        const char* name;
        std::function<int()> call;
    } cases[] = {
        // The logins first: were one let through, it would take the server's
        // only connection, and the calls below would fail to connect.
        {"user id", [&] { return user.changeDir("/"); }},
        {"password", [&] { return password.changeDir("/"); }},
        {"account", [&] { return account.changeDir("/"); }},
        {"quote", [&] { return login.quote("NOOP" + smuggled); }},
        {"site", [&] { return login.site("CHMOD 600 x" + smuggled); }},
        {"change directory", [&] { return login.changeDir("x" + smuggled); }},
        {"delete", [&] { return login.deleteFile("x" + smuggled); }},
        {"remove directory", [&] { return login.removeDir("x" + smuggled); }},
        {"list pattern", [&] { return login.list(local("list"), "-R" + smuggled); }},
        {"download", [&] { return login.get(local("down"), "x" + smuggled); }},
        {"upload", [&] { return login.put(local("up"), "x" + smuggled); }},
        {"unique upload", [&] { return login.putUnique(local("up"), "x" + smuggled); }},
    };
    for (const auto& c : cases) {
        // Every call must fail, whether the bad text is in the login or in the call's own
        // argument.
        EXPECT_NE(c.call(), 0) << c.name;
    }
    EXPECT_EQ(login.quote("NOOP"), 0) << "the connection is still in step";
    ftpLogoff();
    server.join();
    // A single clean login, a NOOP and QUIT: no DELE and no USER with the bad text ever reached
    // the server.
    EXPECT_EQ(server.transcript(),
              (std::vector<std::string>{"USER user", "PASS secret", "NOOP", "QUIT"}));
}

TEST_F(MisbehavingServer, SilentServerTimesOut) {
    FtpTestServer::Options options;
    // A silent server accepts the connection but never answers.
    options.silent = true;
    FtpTestServer silent(options);
    // Set after the server is up and before the call, so only the wait for the greeting runs into
    // the 300 ms limit.
    ScopedEnv replyTimeout("QORFTP_FTP_REPLY_TIMEOUT_MS", "300");
    EXPECT_NE(FtpLogin::of(silent).changeDir("/"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_TIMEOUT);
}

TEST_F(MisbehavingServer, StalledDataConnectionTimesOut) {
    // Holds the script open after its few bytes; were it to return, the data connection could
    // close and the client could fail another way before its data timeout.
    std::promise<void> clientDone;
    auto done = clientDone.get_future();
    ScriptedServer server([&done](ScriptedSession& s) {
        s.logIn();
        s.command();
        s.reply("200 ok");
        noFileFacts(s);
        s.passiveData();
        s.command();
        s.reply("150 sending");
        s.sendData("a few bytes and then nothing");
        done.wait();
    });
    // A 300 ms limit on the stalled data connection.
    ScopedEnv dataTimeout("QORFTP_FTP_DATA_TIMEOUT_MS", "300");
    EXPECT_NE(loginAt(server).get(local("f"), "f"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_TIMEOUT);
    // Released only after the client has given up, so the script can end.
    clientDone.set_value();
    // The few bytes that did arrive are not left in a local file.
    EXPECT_TRUE(localNames().empty());
}

TEST_F(MisbehavingServer, LogoffAbortsARunningTransferAtOnce) {
    std::promise<void> stalled;
    std::promise<void> clientDone;
    auto done = clientDone.get_future();
    ScriptedServer server([&stalled, &done](ScriptedSession& s) {
        s.logIn();
        s.command();
        s.reply("200 ok");
        noFileFacts(s);
        s.passiveData();
        s.command();
        s.reply("150 sending");
        s.sendData("start");
        // Tells the logoff thread that the client is waiting inside the transfer.
        stalled.set_value();
        done.wait();
    });
    // Long enough that only the logoff can end the call with code 6.
    ScopedEnv dataTimeout("QORFTP_FTP_DATA_TIMEOUT_MS", "120000");
    std::thread logoff([&] {
        stalled.get_future().wait();
        // The 100 ms pause lets the client settle into its wait on the data connection before the
        // logoff comes from the other thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ftpLogoff();
    });
    EXPECT_NE(loginAt(server).get(local("f"), "f"), 0);
    // With a 120000 ms data timeout, an abort code within the test can only come from the logoff.
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
    // The script is released first and the thread joined after, so neither waits forever.
    clientDone.set_value();
    logoff.join();
    EXPECT_TRUE(localNames().empty());
}

TEST_F(MisbehavingServer, DifferentLoginsWorkInParallel) {
    // Login A hangs inside a download until released; login B, on a real
    // server, must still get its work done meanwhile.
    std::promise<void> stalled;
    std::promise<void> release;
    auto released = release.get_future();
    // Login A stalls half way through its data until the test releases it.
    ScriptedServer slow([&stalled, &released](ScriptedSession& s) {
        s.logIn();
        s.command();
        s.reply("200 ok");
        noFileFacts(s);
        s.passiveData();
        s.command();
        s.reply("150 sending");
        s.sendData("first half ");
        stalled.set_value();
        released.wait();
        s.sendData("second half");
        s.closeData();
        s.reply("226 done");
    });
    FtpTestServer fast;
    writeFile(fast.rootDir() / "quick", "quick file");
    // Written by the worker thread and read only after join; -1 remains if the get never returned.
    int slowResult = -1;
    std::thread slowWorker([&] { slowResult = loginAt(slow).get(local("slow"), "slow"); });
    // Login B's work starts only once A is stalled inside its transfer.
    stalled.get_future().wait();
    const FtpLogin quick = FtpLogin::of(fast);
    EXPECT_EQ(quick.get(local("quick"), "quick"), 0);
    EXPECT_EQ(quick.changeDir("/"), 0);
    EXPECT_EQ(readFile(local("quick")), "quick file");
    // The target name appears only when the download has completed, so it cannot exist while A is
    // still stalled.
    EXPECT_FALSE(fs::exists(local("slow"))) << "A is still running";
    release.set_value();
    slowWorker.join();
    EXPECT_EQ(slowResult, 0);
    // After the release A completes with both halves, as if it had never stalled.
    EXPECT_EQ(readFile(local("slow")), "first half second half");
}
