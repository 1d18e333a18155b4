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

namespace {

// The commands a login sent after the one that starts with first.
std::vector<std::string> commandsFrom(const std::vector<std::string>& transcript,
                                      const std::string& first) {
    const auto start =
        std::find_if(transcript.begin(), transcript.end(),
                     [&](const std::string& line) { return line.starts_with(first); });
    return {start, transcript.end()};
}

FtpRemoteFacts listed(std::uint64_t size, std::int64_t modified) {
    FtpRemoteFacts facts;
    facts.exists = true;
    facts.sizeKnown = true;
    facts.size = size;
    facts.modifiedKnown = true;
    facts.modified = modified;
    return facts;
}

} // namespace

TEST(FewRoundTrips, FilesNamedByPathWithListedFactsTakeOnlyThePassiveAndTransferCommands) {
    FtpTestServer::Options options;
    options.transcript = true;
    FtpTestServer server(options);
    TempDir local;
    fs::create_directories(server.rootDir() / "site" / "sub dir");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"/site/index.html", randomBytes(12000, 1)},
        {"/site/sub dir/two  blanks.txt", randomBytes(0, 2)},
        {"/site/sub dir/ünïcode.bin", randomBytes(70000, 3)},
    };
    for (const auto& [path, bytes] : files) {
        writeFile(server.rootDir() / path.substr(1), bytes);
    }
    const FtpLogin login = FtpLogin::of(server);
    ftpUseConnection(3); // a connection of its own, as a batch worker has
    int n = 0;
    for (const auto& [path, bytes] : files) {
        const std::string target = (local.path() / std::to_string(++n)).string();
        ASSERT_EQ(ftpGetKnown(login.host, login.user, login.password, "", target, path, "w",
                              FTP_TYPE_BINARY, listed(bytes.size(), 1700000000)),
                  0)
            << path << ": " << ftpErrorCode();
        EXPECT_EQ(readFile(target), bytes) << path;
        ASSERT_EQ(login.put(target, path + ".back"), 0) << path << ": " << ftpErrorCode();
        EXPECT_EQ(readFile(server.rootDir() / (path.substr(1) + ".back")), bytes);
    }
    ftpUseConnection(0);
    ftpLogoff();
    const std::vector<std::string> expected = {
        "TYPE I",
        "EPSV",
        "RETR /site/index.html",
        "EPSV",
        "STOR /site/index.html.back",
        "SIZE /site/index.html.back", // what the server stored is checked
        "EPSV",
        "RETR /site/sub dir/two  blanks.txt",
        "EPSV",
        "STOR /site/sub dir/two  blanks.txt.back",
        "SIZE /site/sub dir/two  blanks.txt.back", // what the server stored is checked
        "EPSV",
        "RETR /site/sub dir/ünïcode.bin",
        "EPSV",
        "STOR /site/sub dir/ünïcode.bin.back",
        "SIZE /site/sub dir/ünïcode.bin.back", // what the server stored is checked
        "QUIT",
    };
    EXPECT_EQ(commandsFrom(server.transcript(), "TYPE"), expected);
}

TEST(FewRoundTrips, APartialFileKeepsTheListedFactsAndGoesOnWhileTheyHold) {
    FtpTestServer::Options options;
    options.transcript = true;
    options.bytesPerSecond = 512 * 1024;
    FtpTestServer server(options);
    TempDir local;
    const std::string bytes = randomBytes(3 * 512 * 1024, 9);
    writeFile(server.rootDir() / "big.bin", bytes);
    const FtpLogin login = FtpLogin::of(server);
    const std::string target = (local.path() / "big.bin").string();
    const auto getListed = [&](std::int64_t modified) {
        return ftpGetKnown(login.host, login.user, login.password, "", target, "/big.bin", "w",
                           FTP_TYPE_BINARY, listed(bytes.size(), modified));
    };
    {
        CancelWhenBytesArrive cancel([&] { return hiddenBytes(local.path()); }, 100000);
        EXPECT_NE(getListed(1700000000), 0);
    }
    const std::uintmax_t kept = hiddenBytes(local.path());
    ASSERT_GT(kept, 0u);
    ASSERT_LT(kept, bytes.size());
    // The same facts: the download goes on from what the partial file holds.
    const std::size_t before = server.transcript().size();
    ASSERT_EQ(getListed(1700000000), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(target), bytes);
    std::vector<std::string> resumed = server.transcript();
    resumed.erase(resumed.begin(), resumed.begin() + static_cast<std::ptrdiff_t>(before));
    const auto rest = std::find_if(resumed.begin(), resumed.end(), [](const std::string& line) {
        return line.starts_with("REST ");
    });
    ASSERT_NE(rest, resumed.end());
    EXPECT_GT(std::stoull(rest->substr(5)), 0u);
    EXPECT_EQ(std::count_if(resumed.begin(), resumed.end(),
                            [](const std::string& line) {
                                return line.starts_with("SIZE") || line.starts_with("MDTM");
                            }),
              0);

    // Another modification time: the partial file belongs to another file.
    fs::remove(target);
    {
        CancelWhenBytesArrive cancel([&] { return hiddenBytes(local.path()); }, 100000);
        EXPECT_NE(getListed(1700000000), 0);
    }
    const std::size_t changed = server.transcript().size();
    ASSERT_EQ(getListed(1700000060), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(target), bytes);
    std::vector<std::string> anew = server.transcript();
    anew.erase(anew.begin(), anew.begin() + static_cast<std::ptrdiff_t>(changed));
    EXPECT_EQ(std::count_if(anew.begin(), anew.end(),
                            [](const std::string& line) { return line.starts_with("REST"); }),
              0);

    // A download that asks MDTM and hears the listed second goes on as well.
    fs::remove(target);
    const std::int64_t modified = 1700000000;
    fs::last_write_time(server.rootDir() / "big.bin",
                        std::chrono::file_clock::from_sys(
                            std::chrono::sys_seconds(std::chrono::seconds(modified))));
    {
        CancelWhenBytesArrive cancel([&] { return hiddenBytes(local.path()); }, 100000);
        EXPECT_NE(getListed(modified), 0);
    }
    const std::size_t asked = server.transcript().size();
    ASSERT_EQ(login.get(target, "/big.bin"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(target), bytes);
    std::vector<std::string> mdtm = server.transcript();
    mdtm.erase(mdtm.begin(), mdtm.begin() + static_cast<std::ptrdiff_t>(asked));
    EXPECT_EQ(std::count_if(mdtm.begin(), mdtm.end(),
                            [](const std::string& line) { return line.starts_with("REST "); }),
              1);
    ftpLogoff();
}
