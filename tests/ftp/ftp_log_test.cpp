// The log sink sees every command and reply of a login, with its host, and
// never a password.

#include "ftp_test_support.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace qorftp::test;

namespace {

struct LoggedLine {
    FtpLogKind kind;
    std::string host;
    std::string text;
};

std::mutex g_mutex;
std::vector<LoggedLine> g_lines;

void recordLine(const FtpLogLine& line) {
    std::lock_guard lock(g_mutex);
    g_lines.push_back({line.kind, std::string(line.host), std::string(line.text)});
}

} // namespace

TEST(FtpLog, ShowsEachCommandAndReplyWithThePasswordMasked) {
    FtpTestServer server;
    TempDir local;
    const FtpLogin login = FtpLogin::of(server);
    writeFile(server.rootDir() / "a.txt", "hello");
    ftpSetLogSink(&recordLine);
    EXPECT_EQ(login.get((local.path() / "a.txt").string(), "a.txt"), 0);
    EXPECT_NE(login.get((local.path() / "b.txt").string(), "missing.txt"), 0);
    login.quote("pass " + server.password()); // a raw login command, in any case
    ftpSetLogSink(nullptr);
    EXPECT_EQ(login.changeDir("/"), 0);
    ftpLogoff();

    std::vector<std::string> commands;
    for (const LoggedLine& line : g_lines) {
        EXPECT_EQ(line.host, server.host()) << line.text;
        EXPECT_EQ(line.text.find(server.password()), std::string::npos) << line.text;
        if (line.kind == FtpLogKind::Command) {
            commands.push_back(line.text);
        }
    }
    const std::vector<std::string> expected = {"AUTH TLS", // refused: this server has no TLS
                                               "USER " + server.user(),
                                               "PASS ****",
                                               "TYPE I",
                                               "SIZE a.txt",
                                               "MDTM a.txt",
                                               "EPSV",
                                               "RETR a.txt",
                                               "SIZE missing.txt",
                                               "MDTM missing.txt",
                                               "EPSV",
                                               "RETR missing.txt",
                                               "PASS ****"};
    EXPECT_EQ(commands, expected) << "nothing comes after the sink was taken away";

    // A reply reads as code and text; failures are marked as such. A
    // transfer command may go out together with EPSV, whose answer then
    // comes first.
    const auto replyTo = [&](const std::string& command) -> const LoggedLine* {
        for (std::size_t i = 0; i + 1 < g_lines.size(); ++i) {
            if (g_lines[i].kind != FtpLogKind::Command || g_lines[i].text != command) {
                continue;
            }
            for (std::size_t j = i + 1; j < g_lines.size(); ++j) {
                if (g_lines[j].kind != FtpLogKind::Command &&
                    !g_lines[j].text.starts_with("229 ")) {
                    return &g_lines[j];
                }
            }
        }
        return nullptr;
    };
    const LoggedLine* sent = replyTo("RETR a.txt");
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->kind, FtpLogKind::Reply);
    EXPECT_TRUE(sent->text.starts_with("1")) << sent->text; // 125 or 150, then its text
    const LoggedLine* missing = replyTo("RETR missing.txt");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->kind, FtpLogKind::FailureReply);
    EXPECT_TRUE(missing->text.starts_with("550 ")) << missing->text;
}
