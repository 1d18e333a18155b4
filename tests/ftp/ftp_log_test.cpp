// The log sink sees every command and reply of a login, with its host, and
// never a password or an account, not even where a server repeats them.

#include "ftp_test_support.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace qorftp::test;

namespace {

// One sink call: its kind, host and text, kept as copies owned by the record.
struct LoggedLine {
    FtpLogKind kind;
    std::string host;
    std::string text;
};

// recordLine appends under the lock, one call at a time. The tests read g_lines only after the
// sink is removed.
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
    // Lines logged from here on land in g_lines.
    ftpSetLogSink(&recordLine);
    EXPECT_EQ(login.get((local.path() / "a.txt").string(), "a.txt"), 0);
    EXPECT_NE(login.get((local.path() / "b.txt").string(), "missing.txt"), 0);
    // A lowercase raw "pass" still has its argument masked; it appears as the last "PASS ****"
    // below.
    login.quote("pass " + server.password()); // a raw login command, in any case
    // With the sink gone, the CWD and logoff that follow log nothing.
    ftpSetLogSink(nullptr);
    EXPECT_EQ(login.changeDir("/"), 0);
    ftpLogoff();

    std::vector<std::string> commands;
    for (const LoggedLine& line : g_lines) {
        EXPECT_EQ(line.host, login.host) << line.text;
        EXPECT_EQ(line.text.find(server.password()), std::string::npos) << line.text;
        if (line.kind == FtpLogKind::Command) {
            commands.push_back(line.text);
        }
    }
    // The second get reuses the open connection, so USER, PASS and the setup commands appear once.
    // The final PASS comes from the quote.
    const std::vector<std::string> expected = {"USER " + server.user(),
                                               "PASS ****",
                                               "FEAT",
                                               "OPTS UTF8 ON",
                                               "OPTS MLST type;perm;size;modify;unique;unix.mode;",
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
        // Finds the first logged command equal to command, then returns the first later line that
        // is neither a command nor a 229. For example, from EPSV, RETR a.txt, 229 …, 150 … it
        // returns the 150.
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
    // A preliminary 1xx reply means the transfer started.
    EXPECT_TRUE(sent->text.starts_with("1")) << sent->text; // 125 or 150, then its text
    const LoggedLine* missing = replyTo("RETR missing.txt");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->kind, FtpLogKind::FailureReply);
    EXPECT_TRUE(missing->text.starts_with("550 ")) << missing->text;
    // A server that keeps to its own way of naming files (pyftpdlib speaks
    // UTF-8 always and refuses the option) is no failure.
    const LoggedLine* utf8 = replyTo("OPTS UTF8 ON");
    ASSERT_NE(utf8, nullptr);
    EXPECT_EQ(utf8->kind, FtpLogKind::Reply) << utf8->text;
    // Asking whether a file is there is no failure when it is not.
    for (const char* question : {"SIZE missing.txt", "MDTM missing.txt"}) {
        const LoggedLine* answer = replyTo(question);
        ASSERT_NE(answer, nullptr) << question;
        EXPECT_EQ(answer->kind, FtpLogKind::Reply) << question;
        EXPECT_TRUE(answer->text.starts_with("550 ")) << answer->text;
    }
}

TEST(FtpLog, SecretsTheServerRepeatsAndTheAccountNeverShow) {
    // A server that repeats the password and the account in its replies.
    ScriptedServer server([](ScriptedSession& s) {
        s.reply("220 ready");
        s.command(); // USER
        s.reply("331 password for user, not pass-9Q");
        s.command(); // PASS
        s.reply("332-got pass-9Q\r\n332 account please");
        s.command(); // ACCT
        s.reply("530 account acct-7Z unknown; password pass-9Q kept");
    });
    g_lines.clear();
    ftpSetLogSink(&recordLine);
    const FtpLogin login{"ftp://" + server.host(), "user", "pass-9Q", "acct-7Z"};
    // The login fails at ACCT, so NOOP is never sent.
    EXPECT_NE(login.quote("NOOP"), 0);
    ftpSetLogSink(nullptr);
    server.join();
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_LOGIN);
    // The last reply has the account and the password masked too.
    EXPECT_EQ(ftpLastReply(), "530 account **** unknown; password **** kept");

    std::vector<std::string> texts;
    for (const LoggedLine& line : g_lines) {
        texts.push_back(line.text);
    }
    const std::vector<std::string> expected = {"220 ready",
                                               "USER user",
                                               "331 password for user, not ****",
                                               "PASS ****",
                                               "332 got ****",
                                               "    account please",
                                               "ACCT ****",
                                               "530 account **** unknown; password **** kept"};
    EXPECT_EQ(texts, expected);
}

TEST(FtpLog, AServerWithoutTlsRefusingAuthIsNoFailureLineAndNoReason) {
    ScriptedServer server([](ScriptedSession& s) {
        s.reply("220 ready");
        s.command(); // AUTH TLS
        s.reply("530 Please login with USER and PASS.");
    });
    g_lines.clear();
    ftpSetLogSink(&recordLine);
    // ftpes asks for AUTH TLS right after the greeting.
    const FtpLogin login{"ftpes://" + server.host(), "user", "secret", ""};
    EXPECT_NE(login.quote("NOOP"), 0);
    ftpSetLogSink(nullptr);
    server.join();
    // The 530 to AUTH TLS is reported as TLS not offered, not as a login failure.
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ENCRYPTION);
    EXPECT_EQ(ftpEncryptionProblem(), FTP_TLS_NOT_OFFERED);
    EXPECT_EQ(ftpLastReply(), "") << "the reason is that TLS is not offered, not the 530";
    // Greeting, AUTH TLS and the 530; nothing follows once the encryption fails.
    ASSERT_EQ(g_lines.size(), 3u);
    EXPECT_EQ(g_lines[2].text, "530 Please login with USER and PASS.");
    EXPECT_EQ(g_lines[2].kind, FtpLogKind::Reply);
}
