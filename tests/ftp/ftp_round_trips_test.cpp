// Few round trips per file: once a connection's passive command has worked,
// the transfer command (and REST) go out with it, and the answers are taken
// in the order the commands went; a server that loses such a command gets one
// command at a time from then on.

#include "ftp_test_support.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qorftp::test;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The scripted peer speaks plain FTP only: ftp:// keeps AUTH TLS out of the transcripts.
FtpLogin loginAt(const ScriptedServer& server) {
    return {"ftp://" + server.host(), "user", "secret", ""};
}

// SIZE and MDTM of a binary download, answered with nothing known.
void nothingKnown(ScriptedSession& s) {
    s.command(); // SIZE
    s.reply("502 no SIZE here");
    s.command(); // MDTM
    s.reply("502 no MDTM here");
}

void describe(ScriptedSession& s, std::size_t size) {
    s.command(); // SIZE
    s.reply("213 " + std::to_string(size));
    s.command(); // MDTM
    s.reply("213 20240102030405");
}

// An answer as a slow server gives it: late, and in two pieces.
void slowly(ScriptedSession& s, const std::string& text) {
    std::this_thread::sleep_for(50ms);
    s.sendRaw(text.substr(0, 5));
    std::this_thread::sleep_for(50ms);
    s.sendRaw(text.substr(5) + "\r\n");
}

std::string epsvAnswer(int port) {
    return "229 Entering Extended Passive Mode (|||" + std::to_string(port) + "|)";
}

// Reads EPSV and tells whether the next command came with it.
bool epsvWithNextCommand(ScriptedSession& s) {
    s.command(); // EPSV
    return s.commandWaiting(300);
}

// A download of bytes as servers run it once the transfer command is in.
void sendFile(ScriptedSession& s, const std::string& bytes) {
    s.command(); // RETR
    s.reply("150 sending");
    s.sendData(bytes);
    s.closeData();
    s.reply("226 done");
}

} // namespace

TEST(Pipelining, AnswersToCommandsSentTogetherGoToTheirCommands) {
    TempDir local;
    const auto to = [&](const std::string& name) { return (local.path() / name).string(); };
    bool firstAlone = false;
    bool secondTogether = false;
    bool thirdTogether = false;
    ScriptedServer server([&](ScriptedSession& s) {
        s.logIn();
        s.command(); // TYPE I
        s.reply("200 ok");
        // The first transfer learns that EPSV works: it waits for the answer.
        nothingKnown(s);
        firstAlone = !epsvWithNextCommand(s);
        s.reply(epsvAnswer(s.listenForData()));
        s.acceptData();
        sendFile(s, "first");
        // From now on the transfer command comes with EPSV; the answers
        // come late and in pieces.
        nothingKnown(s);
        secondTogether = epsvWithNextCommand(s);
        slowly(s, epsvAnswer(s.listenForData()));
        s.acceptData();
        s.command(); // RETR two
        slowly(s, "150 sending");
        s.sendData("second");
        s.closeData();
        slowly(s, "226 done");
        // A refusal of the transfer command is its own answer, not EPSV's.
        nothingKnown(s);
        thirdTogether = epsvWithNextCommand(s);
        s.reply(epsvAnswer(s.listenForData()));
        s.acceptData();
        s.command(); // RETR missing
        slowly(s, "550 missing: no such file");
        s.command(); // DELE
        s.reply("250 deleted");
        s.command(); // QUIT
        s.reply("221 bye");
    });
    const FtpLogin login = loginAt(server);
    ASSERT_EQ(login.get(to("one"), "one"), 0) << ftpErrorCode();
    ASSERT_EQ(login.get(to("two"), "two"), 0) << ftpErrorCode();
    EXPECT_NE(login.get(to("missing"), "missing"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_EQ(ftpLastReply(), "550 missing: no such file");
    // The connection is in step: the next command gets its own answer.
    EXPECT_EQ(login.deleteFile("one"), 0) << ftpErrorCode();
    ftpLogoff();
    server.join();
    EXPECT_EQ(readFile(to("one")), "first");
    EXPECT_EQ(readFile(to("two")), "second");
    EXPECT_FALSE(fs::exists(to("missing")));
    EXPECT_TRUE(firstAlone);
    EXPECT_TRUE(secondTogether);
    EXPECT_TRUE(thirdTogether);
    const std::vector<std::string> transcript = server.transcript();
    EXPECT_EQ(std::count(transcript.begin(), transcript.end(), "USER user"), 1);
}

TEST(Pipelining, AResumeSendsRestWithTheTransferCommand) {
    TempDir local;
    const std::string target = (local.path() / "f").string();
    const std::string bytes = randomBytes(200000, 5);
    const std::size_t cut = 70000;
    bool restTogether = false;
    ScriptedServer server({[&](ScriptedSession& s) {
                               s.logIn();
                               s.command(); // TYPE I
                               s.reply("200 ok");
                               describe(s, bytes.size());
                               s.command(); // EPSV
                               s.reply(epsvAnswer(s.listenForData()));
                               s.acceptData();
                               s.command(); // RETR
                               s.reply("150 sending");
                               s.sendData(bytes.substr(0, cut));
                               s.closeData();
                               s.closeControl(); // the connection drops
                           },
                           [&](ScriptedSession& s) {
                               s.logIn();
                               s.command(); // TYPE I
                               s.reply("200 ok");
                               nothingKnown(s);
                               s.command(); // EPSV
                               s.reply(epsvAnswer(s.listenForData()));
                               s.acceptData();
                               sendFile(s, "other");
                               describe(s, bytes.size());
                               restTogether = epsvWithNextCommand(s) && s.commandWaiting(300);
                               slowly(s, epsvAnswer(s.listenForData()));
                               s.acceptData();
                               s.command(); // REST
                               slowly(s, "350 Restarting at " + std::to_string(cut));
                               s.command(); // RETR
                               s.reply("150 sending the rest");
                               s.sendData(bytes.substr(cut));
                               s.closeData();
                               s.reply("226 done");
                               s.command(); // QUIT
                               s.reply("221 bye");
                           }});
    const FtpLogin login = loginAt(server);
    EXPECT_NE(login.get(target, "f"), 0);
    ASSERT_EQ(login.get((local.path() / "other").string(), "other"), 0) << ftpErrorCode();
    ASSERT_EQ(login.get(target, "f"), 0) << ftpErrorCode();
    ftpLogoff();
    server.join();
    EXPECT_TRUE(restTogether);
    EXPECT_EQ(readFile(target), bytes);
    const std::vector<std::string> transcript = server.transcript();
    EXPECT_NE(std::find(transcript.begin(), transcript.end(), "REST " + std::to_string(cut)),
              transcript.end());
}

TEST(Pipelining, AServerThatLosesTheCommandBehindGetsOneAtATime) {
    ScopedEnv replyTimeout("QORFTP_FTP_REPLY_TIMEOUT_MS", "1000");
    TempDir local;
    const auto to = [&](const std::string& name) { return (local.path() / name).string(); };
    bool laterAlone = false;
    // Both connections: a first download with EPSV alone, then a second.
    const auto firstDownload = [](ScriptedSession& s) {
        s.logIn();
        s.command(); // TYPE I
        s.reply("200 ok");
        nothingKnown(s);
        s.command(); // EPSV
        s.reply(epsvAnswer(s.listenForData()));
        s.acceptData();
        sendFile(s, "first");
        nothingKnown(s);
    };
    ScriptedServer server({[&](ScriptedSession& s) {
                               firstDownload(s);
                               s.command(); // EPSV
                               s.reply(epsvAnswer(s.listenForData()));
                               s.acceptData();
                               s.command(); // RETR, lost: no answer
                               s.command(); // the client gives up meanwhile
                           },
                           [&](ScriptedSession& s) {
                               firstDownload(s);
                               laterAlone = !epsvWithNextCommand(s);
                               s.reply(epsvAnswer(s.listenForData()));
                               s.acceptData();
                               sendFile(s, "later");
                               s.command(); // QUIT
                               s.reply("221 bye");
                           }});
    const FtpLogin login = loginAt(server);
    ASSERT_EQ(login.get(to("a"), "a"), 0) << ftpErrorCode();
    EXPECT_NE(login.get(to("b"), "b"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_TIMEOUT);
    ASSERT_EQ(login.get(to("a"), "a"), 0) << ftpErrorCode();
    ASSERT_EQ(login.get(to("b"), "b"), 0) << ftpErrorCode();
    ftpLogoff();
    server.join();
    EXPECT_TRUE(laterAlone);
    EXPECT_EQ(readFile(to("b")), "later");
}
