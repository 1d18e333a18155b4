// Encrypted keys in ~/.ssh for SFTP logins: the passphrase is asked through
// the library's callback once while the process runs, a wrong one is asked
// again a bounded number of times, a skipped key gives way to the password,
// and the passphrase shows in no log line, reply or file. Against OpenSSH's
// sshd and, for the password after a key, paramiko's server.

#include "fixtures/sftp_password_server.h"
#include "fixtures/ssh_test_server.h"
#include "ftp_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

const std::string kPassphrase = "correct horse 7 battery";
const std::string kWrong = "not the passphrase 42";

// The answers the user gives, in order (nullopt: Cancel), and the questions put.
struct PassphraseScript {
    std::vector<std::optional<std::string>> answers;
    std::chrono::milliseconds delay{0}; // how long the user takes to answer
    std::vector<int> attempts;
    std::vector<std::string> servers, keyFiles;
};
PassphraseScript g_script;

int answerFromScript(const FtpKeyPassphraseQuestion& key, char* passphrase, std::size_t capacity) {
    std::this_thread::sleep_for(g_script.delay);
    const std::size_t index = g_script.attempts.size();
    g_script.attempts.push_back(key.attempt);
    g_script.servers.emplace_back(key.server);
    g_script.keyFiles.emplace_back(key.keyFile);
    if (index >= g_script.answers.size() || !g_script.answers[index]) {
        return FTP_PASSPHRASE_SKIPPED;
    }
    const std::string& answer = *g_script.answers[index];
    if (answer.size() >= capacity) {
        return FTP_PASSPHRASE_SKIPPED;
    }
    std::memcpy(passphrase, answer.c_str(), answer.size() + 1);
    return FTP_PASSPHRASE_GIVEN;
}

std::mutex g_logMutex;
std::string g_log;

void collectLog(const FtpLogLine& line) {
    std::lock_guard lock(g_logMutex);
    g_log.append(line.text).append("\n");
}

int trustEveryKey(const FtpHostKey&) {
    return FTP_CERTIFICATE_TRUSTED;
}

const auto kSlowAnswer = std::chrono::milliseconds(1500);

int trustEveryKeySlowly(const FtpHostKey&) {
    std::this_thread::sleep_for(kSlowAnswer);
    return FTP_CERTIFICATE_TRUSTED;
}

bool fileHolds(const fs::path& path, const std::string& text) {
    if (!fs::is_regular_file(path)) {
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return bytes.find(text) != std::string::npos;
}

class SftpPassphrase : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("SSH_AUTH_SOCK");
        g_script = {};
        g_log.clear();
        ftpSetHostKeyCallback(trustEveryKey);
        ftpSetPassphraseCallback(answerFromScript);
        ftpSetLogSink(collectLog);
    }
    void TearDown() override {
        ftpLogoff();
        ftpSetLogSink(nullptr);
        ftpSetPassphraseCallback(nullptr);
        ftpSetHostKeyCallback(nullptr);
    }
};

class SftpPassphraseOnSshd : public SftpPassphrase {
  protected:
    SshTestServer server{SshTestServer::Options{0, kPassphrase}};
    ScopedEnv home{"HOME", server.clientHome().string()};
    FtpLogin login{server.host(), server.user(), "", ""};
    TempDir local;
};

TEST_F(SftpPassphraseOnSshd, TheRightPassphraseIsAskedOnceForEveryConnectionOfTheRun) {
    writeFile(server.rootDir() / "a.txt", "abc");
    g_script.answers = {kPassphrase};
    const fs::path copy = local.path() / "a.txt";
    ASSERT_EQ(login.get(copy.string(), "a.txt"), 0) << ftpLastReply();
    ASSERT_EQ(login.list((local.path() / "listing").string()), 0);
    EXPECT_EQ(readFile(copy), "abc");
    ASSERT_EQ(g_script.attempts.size(), 1u);
    EXPECT_EQ(g_script.servers[0], "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(g_script.keyFiles[0], (server.clientHome() / ".ssh" / "id_ed25519").string());
    EXPECT_EQ(g_script.attempts, std::vector<int>{1});

    // A new connection of the same login uses the key unlocked before.
    ftpLogoff();
    ASSERT_EQ(login.changeDir("."), 0) << ftpLastReply();
    EXPECT_EQ(g_script.attempts.size(), 1u);

    EXPECT_EQ(g_log.find(kPassphrase), std::string::npos) << g_log;
    EXPECT_NE(g_log.find("SFTP session"), std::string::npos) << "the log was on";
    for (const auto& entry : fs::recursive_directory_iterator(server.clientHome())) {
        EXPECT_FALSE(fileHolds(entry.path(), kPassphrase)) << entry.path();
    }
    for (const auto& entry : fs::recursive_directory_iterator(local.path())) {
        EXPECT_FALSE(fileHolds(entry.path(), kPassphrase)) << entry.path();
    }
}

TEST_F(SftpPassphraseOnSshd, AWrongPassphraseIsAskedAgainABoundedNumberOfTimes) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> answers;
        bool loggedIn;
        std::vector<int> attempts;
    };
    const Case cases[] = {
        {"wrong, then right", {kWrong, kPassphrase}, true, {1, 2}},
        {"wrong, then Cancel", {kWrong, std::nullopt}, false, {1, 2}},
        {"Cancel at once", {std::nullopt}, false, {1}},
        {"wrong every time", {kWrong, kWrong, kWrong, kPassphrase}, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A key of its own for each case: an unlocked key is kept for the run.
        SshTestServer own{SshTestServer::Options{0, kPassphrase}};
        ScopedEnv ownHome{"HOME", own.clientHome().string()};
        const FtpLogin ownLogin{own.host(), own.user(), "", ""};
        g_script = {};
        g_script.answers = c.answers;
        EXPECT_EQ(ownLogin.changeDir(".") == 0, c.loggedIn);
        if (!c.loggedIn) {
            EXPECT_EQ(ftpErrorCode(), FTP_ERR_LOGIN);
            EXPECT_EQ(ftpLastReply(), "");
        }
        EXPECT_EQ(g_script.attempts, c.attempts);
        ftpLogoff();
    }
    EXPECT_EQ(g_log.find(kWrong), std::string::npos) << g_log;
    EXPECT_EQ(g_log.find(kPassphrase), std::string::npos) << g_log;
}

TEST_F(SftpPassphraseOnSshd, ASkippedKeyIsLeftOutUntilTheLogoff) {
    g_script.answers = {std::nullopt, kPassphrase};
    EXPECT_NE(login.changeDir("."), 0);
    EXPECT_NE(login.changeDir("."), 0);
    EXPECT_EQ(g_script.attempts.size(), 1u) << "a skipped key is not asked again";
    ftpLogoff();
    EXPECT_EQ(login.changeDir("."), 0) << ftpLastReply();
    EXPECT_EQ(g_script.attempts.size(), 2u);
}

// The user may take longer to answer than the server may take to reply: the
// time spent on the questions is not counted against the server.
TEST_F(SftpPassphraseOnSshd, AnswersSlowerThanTheReplyTimeoutStillLogIn) {
    const ScopedEnv replyTimeout("QORFTP_FTP_REPLY_TIMEOUT_MS", "1000");
    ftpSetHostKeyCallback(trustEveryKeySlowly);
    g_script.answers = {kPassphrase};
    g_script.delay = kSlowAnswer;
    EXPECT_EQ(login.changeDir("."), 0) << ftpErrorCode();
    EXPECT_EQ(g_script.attempts.size(), 1u);
}

TEST_F(SftpPassphraseOnSshd, WithoutACallbackAnEncryptedKeyIsLeftOut) {
    ftpSetPassphraseCallback(nullptr);
    EXPECT_NE(login.changeDir("."), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_LOGIN);
}

TEST_F(SftpPassphrase, AWrongPassphraseThenCancelGivesWayToThePassword) {
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.path().string()};
    fs::create_directory(home.path() / ".ssh");
    const fs::path key = home.path() / ".ssh" / "id_ed25519";
    makeKey(key, kPassphrase);
    SftpPasswordServer server(SftpPasswordServer::Options{.authorizedKey = key.string() + ".pub"});
    writeFile(server.rootDir() / "a.txt", "abc");
    const FtpLogin login{server.host(), server.user(), server.password(), ""};

    g_script.answers = {kWrong, std::nullopt};
    TempDir local;
    const fs::path copy = local.path() / "a.txt";
    ASSERT_EQ(login.get(copy.string(), "a.txt"), 0) << ftpLastReply();
    EXPECT_EQ(readFile(copy), "abc");
    EXPECT_EQ(g_script.attempts, (std::vector<int>{1, 2}));

    // The server takes the key too: with its passphrase no password is needed.
    ftpLogoff();
    g_script = {};
    g_script.answers = {kPassphrase};
    const FtpLogin keyOnly{server.host(), server.user(), "", ""};
    ASSERT_EQ(keyOnly.changeDir("/"), 0) << ftpLastReply();
    EXPECT_EQ(g_script.attempts, std::vector<int>{1});
}

TEST_F(SftpPassphrase, AKeyTheServerDoesNotTakeIsNotAskedFor) {
    TempDir home;
    ScopedEnv homeEnv{"HOME", home.path().string()};
    fs::create_directory(home.path() / ".ssh");
    makeKey(home.path() / ".ssh" / "id_ed25519", kPassphrase);
    // The server offers key logins, but takes another key than the user's.
    makeKey(home.path() / "other");
    SftpPasswordServer server(
        SftpPasswordServer::Options{.authorizedKey = home.path() / "other.pub"});
    const FtpLogin login{server.host(), server.user(), server.password(), ""};
    g_script.answers = {kPassphrase};
    ASSERT_EQ(login.changeDir("/"), 0) << ftpLastReply();
    EXPECT_TRUE(g_script.attempts.empty());
}

} // namespace
