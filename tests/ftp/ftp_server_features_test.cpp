// What a server offers in its FEAT answer, asked once per connection: machine
// listings (MLSD) instead of LIST, UTF-8 names, and MLST's facts where SIZE
// and MDTM tell nothing. A server without FEAT is used as before.

#include "ftp_test_support.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace qorftp::test;

const std::string Features = "211-Features:\r\n"
                             " MDTM\r\n"
                             " MLST type*;size*;modify*;UNIX.mode;\r\n"
                             " UTF8\r\n"
                             "211 End";

const std::map<std::string, std::string> FeatureAnswers = {
    {"FEAT", Features},
    {"OPTS UTF8 ON", "200 UTF8 set to on"},
    {"OPTS MLST type;size;modify;unix.mode;", "200 MLST OPTS type;size;modify;UNIX.mode;"},
};

const std::string MachineLines = "type=file;size=5;modify=20261216131300; a.txt\r\n";

FtpLogin loginAt(const ScriptedServer& server) {
    return {"ftp://" + server.host(), "user", "secret", ""};
}

std::size_t count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

class ServerFeatures : public ::testing::Test {
  protected:
    void TearDown() override { ftpLogoff(); }
    std::string local(const std::string& name) const { return (m_local.path() / name).string(); }
    TempDir m_local;
};

TEST_F(ServerFeatures, AreAskedOncePerConnectionAndListingsUseMlsdWithoutAPattern) {
    const auto offering = [](ScriptedSession& s) {
        s.answerFeat(""); // the script answers FEAT, and the transcript shows it
        s.serve(MachineLines, FeatureAnswers);
    };
    ScriptedServer server(std::vector<ScriptedServer::Script>{offering, offering});
    const FtpLogin login = loginAt(server);
    ASSERT_EQ(login.list(local("1")), 0);
    ASSERT_EQ(login.list(local("2")), 0);
    ASSERT_EQ(login.list(local("3"), "*.txt"), 0); // a pattern is LIST's alone
    EXPECT_EQ(readFile(local("2")), "type=file;size=5;modify=20261216131300; a.txt\n");
    ftpLogoff();
    ASSERT_EQ(login.list(local("4")), 0); // a new connection asks again
    ftpLogoff();
    server.join();

    const std::vector<std::string> sent = server.transcript();
    EXPECT_EQ(count(sent, "FEAT"), 2u);
    EXPECT_EQ(count(sent, "OPTS UTF8 ON"), 2u);
    EXPECT_EQ(count(sent, "OPTS MLST type;size;modify;unix.mode;"), 2u);
    EXPECT_EQ(count(sent, "MLSD"), 3u);
    EXPECT_EQ(count(sent, "LIST *.txt"), 1u);
    EXPECT_EQ(count(sent, "LIST"), 0u);
    // The options follow FEAT at once, before any command that names a file.
    const auto feat = std::find(sent.begin(), sent.end(), "FEAT");
    ASSERT_NE(feat, sent.end());
    EXPECT_EQ(*(feat + 1), "OPTS UTF8 ON");
}

TEST_F(ServerFeatures, AServerWithoutFeatListsWithListAndIsAskedNoOption) {
    const std::string unixLine = "-rw-r--r-- 1 ftp ftp 5 Dec 16 13:13 a.txt\r\n";
    ScriptedServer server([&](ScriptedSession& s) { s.serve(unixLine); });
    const FtpLogin login = loginAt(server);
    ASSERT_EQ(login.list(local("1")), 0);
    EXPECT_EQ(readFile(local("1")), "-rw-r--r-- 1 ftp ftp 5 Dec 16 13:13 a.txt\n");
    ftpLogoff();
    server.join();
    const std::vector<std::string> sent = server.transcript();
    EXPECT_EQ(count(sent, "LIST"), 1u);
    EXPECT_EQ(count(sent, "MLSD"), 0u);
    for (const std::string& line : sent) {
        EXPECT_FALSE(line.starts_with("OPTS")) << line;
    }
}

// A server without SIZE and MDTM (or one that refuses them) still tells a
// file's size and time for a resume through MLST, in bytes and UTC.
TEST_F(ServerFeatures, MlstTellsTheSizeAndTimeThatSizeAndMdtmDoNot) {
    std::map<std::string, std::string> answers = FeatureAnswers;
    answers["MLST big.iso"] = "250-Listing big.iso\r\n"
                              " type=file;size=5368709120;modify=20261216131300; big.iso\r\n"
                              "250 End";
    answers["MLST dir"] = "250-Listing dir\r\n type=dir;modify=20261216131300; dir\r\n250 End";
    answers["MLST gone.txt"] = "550 No such file";
    ScriptedServer server([&](ScriptedSession& s) {
        s.answerFeat("");
        s.serve("", answers);
    });
    const FtpLogin login = loginAt(server);
    FtpRemoteFacts facts;
    ASSERT_EQ(login.facts("big.iso", facts), 0);
    EXPECT_TRUE(facts.exists);
    EXPECT_TRUE(facts.sizeKnown);
    EXPECT_EQ(facts.size, 5368709120ull);
    EXPECT_TRUE(facts.modifiedKnown);
    EXPECT_EQ(facts.modified, 1797426780); // 2026-12-16 13:13:00 UTC
    // A directory is no file to resume, and a file that is not there is new.
    EXPECT_NE(login.facts("dir", facts), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    ASSERT_EQ(login.facts("gone.txt", facts), 0);
    EXPECT_FALSE(facts.exists);
    ftpLogoff();
    server.join();
    EXPECT_EQ(count(server.transcript(), "MLST big.iso"), 1u);
}

} // namespace
