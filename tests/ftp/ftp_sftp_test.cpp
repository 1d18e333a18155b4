// SFTP sessions behind the library's calls, against a real OpenSSH server on
// loopback: host keys checked against ~/.ssh/known_hosts, key logins, the
// listing of long names, transfers byte for byte, unique upload, delete and
// remove directory, and the errors a server gives.

#include "fixtures/ssh_test_server.h"
#include "ftp_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

struct HostKeyRecord {
    int calls = 0;
    int answer = FTP_CERTIFICATE_TRUSTED;
    std::string server, keyType, sha256;
};
HostKeyRecord g_hostKey;

int recordHostKey(const FtpHostKey& key) {
    ++g_hostKey.calls;
    g_hostKey.server = key.server;
    g_hostKey.keyType = key.keyType;
    g_hostKey.sha256 = key.sha256;
    return g_hostKey.answer;
}

std::vector<std::string> linesOf(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The listing line that ends with " name" (empty when there is none).
std::string lineFor(const std::vector<std::string>& lines, const std::string& name) {
    for (const std::string& line : lines) {
        if (line.size() > name.size() &&
            line.compare(line.size() - name.size() - 1, std::string::npos, " " + name) == 0) {
            return line;
        }
    }
    return {};
}

class Sftp : public ::testing::Test {
  protected:
    void SetUp() override {
        ::unsetenv("SSH_AUTH_SOCK"); // the tests' own key, not an agent's
        g_hostKey = {};
        ftpSetHostKeyCallback(recordHostKey);
    }
    void TearDown() override {
        ftpLogoff();
        ftpSetHostKeyCallback(nullptr);
    }

    SshTestServer server;
    ScopedEnv home{"HOME", server.clientHome().string()};
    FtpLogin login{server.host(), server.user(), "", ""};
    TempDir local;
};

TEST_F(Sftp, UnknownHostKeyIsAskedThenRememberedAndAChangedKeyIsRefused) {
    g_hostKey.answer = FTP_CERTIFICATE_REFUSED;
    EXPECT_NE(login.changeDir("."), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ENCRYPTION);
    EXPECT_EQ(ftpEncryptionProblem(), FTP_SSH_HOST_KEY_UNKNOWN);
    EXPECT_EQ(g_hostKey.calls, 1);
    EXPECT_EQ(g_hostKey.server, "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(g_hostKey.keyType, "ssh-ed25519");
    EXPECT_EQ(g_hostKey.sha256, server.hostKeySha256());
    const fs::path knownHosts = server.clientHome() / ".ssh" / "known_hosts";
    EXPECT_FALSE(fs::exists(knownHosts)) << "a refused key is not remembered";

    g_hostKey.answer = FTP_CERTIFICATE_TRUSTED;
    ASSERT_EQ(login.changeDir("."), 0);
    EXPECT_EQ(g_hostKey.calls, 2);
    const std::string remembered = readFile(knownHosts);
    EXPECT_EQ(remembered.rfind("[127.0.0.1]:" + std::to_string(server.port()) + " ssh-ed25519 ", 0),
              0u)
        << remembered;

    ftpLogoff();
    ASSERT_EQ(login.changeDir("."), 0);
    EXPECT_EQ(g_hostKey.calls, 2) << "a known key is not asked again";

    // Another server with another host key stands in on the same port.
    ftpLogoff();
    const int port = server.port();
    server.stop();
    SshTestServer impostor(SshTestServer::Options{port});
    EXPECT_NE(login.changeDir("."), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ENCRYPTION);
    EXPECT_EQ(ftpEncryptionProblem(), FTP_SSH_HOST_KEY_CHANGED);
    EXPECT_EQ(g_hostKey.calls, 2) << "a changed key is refused, never put to the user";
    EXPECT_EQ(readFile(knownHosts), remembered);
}

TEST_F(Sftp, LoginWithoutAnAcceptedKeyOrPasswordIsRefused) {
    fs::remove(server.clientHome() / ".ssh" / "id_ed25519");
    EXPECT_NE(login.changeDir("."), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_LOGIN);
}

TEST_F(Sftp, ListingShowsLongNamesOfBlanksLinksAndFilesOver4GiB) {
    writeFile(server.rootDir() / "a b.txt", "12345");
    fs::create_symlink("a b.txt", server.rootDir() / "link");
    fs::create_directory(server.rootDir() / "sub dir");
    const std::uint64_t huge = 5ULL << 30;
    {
        std::ofstream(server.rootDir() / "huge.bin").close();
        fs::resize_file(server.rootDir() / "huge.bin", huge); // sparse: no disk used
    }
    const fs::path listing = local.path() / "listing";
    std::string seen;
    ASSERT_EQ(ftpListToFile(login.host, login.user, "", "", listing.string(), "",
                            [&seen](std::string_view text) { seen += text; }),
              0)
        << ftpLastReply();
    EXPECT_EQ(seen, readFile(listing)) << "the reader gets what the file holds";
    const auto lines = linesOf(listing);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(lineFor(lines, "a b.txt").rfind("-rw", 0), 0u);
    EXPECT_NE(lineFor(lines, "a b.txt").find(" 5 "), std::string::npos);
    EXPECT_EQ(lineFor(lines, "link").rfind("l", 0), 0u);
    EXPECT_EQ(lineFor(lines, "sub dir").rfind("d", 0), 0u);
    EXPECT_NE(lineFor(lines, "huge.bin").find(" " + std::to_string(huge) + " "), std::string::npos);

    ASSERT_EQ(login.list(listing.string(), "*.txt"), 0);
    EXPECT_EQ(linesOf(listing).size(), 1u);
    EXPECT_NE(lineFor(linesOf(listing), "a b.txt"), "");
}

TEST_F(Sftp, DownloadAndUploadKeepEveryByteInTheCurrentDirectory) {
    fs::create_directory(server.rootDir() / "sub");
    // Larger than all the reads one download keeps on their way.
    const std::string bytes = randomBytes(5 * 1024 * 1024 + 17, 7);
    writeFile(server.rootDir() / "sub" / "data.bin", bytes);
    ASSERT_EQ(login.changeDir("sub"), 0) << ftpLastReply();
    const fs::path copy = local.path() / "copy.bin";
    ASSERT_EQ(login.get(copy.string(), "data.bin"), 0) << ftpLastReply();
    EXPECT_TRUE(readFile(copy) == bytes);

    const std::string other = randomBytes(300 * 1024 + 3, 8);
    writeFile(copy, other);
    ASSERT_EQ(login.put(copy.string(), "up.bin"), 0) << ftpLastReply();
    EXPECT_TRUE(readFile(server.rootDir() / "sub" / "up.bin") == other);
    // A second upload replaces the file, shorter or not.
    writeFile(copy, "short");
    ASSERT_EQ(login.put(copy.string(), "up.bin"), 0);
    EXPECT_EQ(readFile(server.rootDir() / "sub" / "up.bin"), "short");

    ASSERT_EQ(login.changeDir(".."), 0);
    ASSERT_EQ(login.get(copy.string(), "sub/up.bin"), 0);
    EXPECT_EQ(readFile(copy), "short");
}

TEST_F(Sftp, UniqueUploadTakesAFreeNameBesideTheAskedOne) {
    writeFile(server.rootDir() / "u.txt", "old");
    const fs::path source = local.path() / "source";
    writeFile(source, "new");
    ASSERT_EQ(login.putUnique(source.string(), "u.txt"), 0) << ftpLastReply();
    EXPECT_EQ(ftpLastUniqueName(), "u.txt.1");
    ASSERT_EQ(login.putUnique(source.string(), "u.txt"), 0);
    EXPECT_EQ(ftpLastUniqueName(), "u.txt.2");
    EXPECT_EQ(readFile(server.rootDir() / "u.txt"), "old");
    EXPECT_EQ(readFile(server.rootDir() / "u.txt.2"), "new");
    ASSERT_EQ(login.putUnique(source.string(), "free.txt"), 0);
    EXPECT_EQ(ftpLastUniqueName(), "free.txt");
}

TEST_F(Sftp, DeleteAndRemoveDirectoryAndTheErrorsOfMissingFiles) {
    writeFile(server.rootDir() / "gone.txt", "x");
    fs::create_directory(server.rootDir() / "empty");
    ASSERT_EQ(login.deleteFile("gone.txt"), 0);
    EXPECT_FALSE(fs::exists(server.rootDir() / "gone.txt"));
    ASSERT_EQ(login.removeDir("empty"), 0);
    EXPECT_FALSE(fs::exists(server.rootDir() / "empty"));

    EXPECT_NE(login.deleteFile("gone.txt"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_EQ(ftpLastReply(), "gone.txt: No such file or directory");

    const fs::path target = local.path() / "kept.txt";
    writeFile(target, "mine");
    EXPECT_NE(login.get(target.string(), "missing.bin"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_EQ(readFile(target), "mine");

    writeFile(server.rootDir() / "file", "x");
    EXPECT_NE(login.changeDir("file"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    // The refusals left the session usable.
    EXPECT_EQ(login.deleteFile("file"), 0);
}

TEST_F(Sftp, RawAndSiteCommandsFailWithAText) {
    EXPECT_NE(login.quote("NOOP"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_NE(ftpLastReply(), "");
    EXPECT_NE(login.site("CHMOD 644 a"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
}

} // namespace
