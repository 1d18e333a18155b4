// SFTP sessions behind the library's calls, against a real OpenSSH server on
// loopback: host keys checked against ~/.ssh/known_hosts, key logins, the
// listing of long names, transfers byte for byte, unique upload, delete and
// remove directory, and the errors a server gives; transfers with many
// requests on their way, their progress, a cancel that keeps the session, and
// downloads that go on from their partial file.

#include "fixtures/ssh_test_server.h"
#include "ftp_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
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

// A link's own long name tells neither what it leads to nor where, so the line
// of a link is the line of what it leads to; one that leads nowhere keeps its own.
TEST_F(Sftp, ListingShowsLongNamesOfBlanksLinksAndFilesOver4GiB) {
    writeFile(server.rootDir() / "a b.txt", "12345");
    fs::create_symlink("a b.txt", server.rootDir() / "link");
    fs::create_directory(server.rootDir() / "sub dir");
    fs::create_directory_symlink("sub dir", server.rootDir() / "to-dir");
    fs::create_symlink("nowhere", server.rootDir() / "dangling");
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
    EXPECT_EQ(lines.size(), 6u);
    EXPECT_EQ(lineFor(lines, "a b.txt").rfind("-rw", 0), 0u);
    EXPECT_NE(lineFor(lines, "a b.txt").find(" 5 "), std::string::npos);
    EXPECT_EQ(lineFor(lines, "link").rfind("-rw", 0), 0u);
    EXPECT_NE(lineFor(lines, "link").find(" 5 "), std::string::npos);
    EXPECT_EQ(lineFor(lines, "sub dir").rfind("d", 0), 0u);
    EXPECT_EQ(lineFor(lines, "to-dir").rfind("d", 0), 0u);
    EXPECT_EQ(lineFor(lines, "dangling").rfind("l", 0), 0u);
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
    EXPECT_EQ(ftpLastCallProtection(), FTP_PROTECTION_SSH);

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

std::mutex g_mutex;
std::vector<std::pair<std::uint64_t, std::uint64_t>> g_progress;
int g_connections = 0;

void recordProgress(std::uint64_t bytes, std::uint64_t total) {
    std::lock_guard lock(g_mutex);
    g_progress.emplace_back(bytes, total);
}

// Counts the SSH connections made, from the note each one logs.
void countConnections(const FtpLogLine& line) {
    if (line.kind == FtpLogKind::Note && line.text == "SFTP session over SSH") {
        std::lock_guard lock(g_mutex);
        ++g_connections;
    }
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> takeProgress() {
    std::lock_guard lock(g_mutex);
    return std::exchange(g_progress, {});
}

int takeConnections() {
    std::lock_guard lock(g_mutex);
    return std::exchange(g_connections, 0);
}

std::uintmax_t bytesInDirectory(const fs::path& directory) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(directory)) {
        bytes += sizeOf(entry.path());
    }
    return bytes;
}

class SftpTransfers : public Sftp {
  protected:
    void SetUp() override {
        Sftp::SetUp();
        ftpSetProgressCallback(recordProgress);
        ftpSetLogSink(countConnections);
        ASSERT_EQ(login.changeDir("."), 0) << ftpLastReply();
        takeProgress();
        takeConnections();
    }
    void TearDown() override {
        ftpSetLogSink(nullptr);
        ftpSetProgressCallback(nullptr);
        Sftp::TearDown();
    }
};

TEST_F(SftpTransfers, EveryByteArrivesAroundTheRequestSizeAndTheWindow) {
    constexpr std::size_t request = 32 * 1024;
    constexpr std::size_t window = 64 * request;
    const std::size_t sizes[] = {0,           1,      request - 1, request,
                                 request + 1, window, window + 1,  3 * window + 4321};
    const fs::path source = local.path() / "source.bin";
    const fs::path back = local.path() / "back.bin";
    for (const std::size_t size : sizes) {
        const std::string bytes = randomBytes(size, static_cast<unsigned>(size));
        writeFile(source, bytes);
        ASSERT_EQ(login.put(source.string(), "up.bin"), 0) << size << ": " << ftpLastReply();
        EXPECT_TRUE(readFile(server.rootDir() / "up.bin") == bytes) << size;
        const auto sent = takeProgress();
        ASSERT_FALSE(sent.empty()) << size;
        EXPECT_EQ(sent.back(), std::make_pair(std::uint64_t{size}, std::uint64_t{size})) << size;
        EXPECT_TRUE(std::is_sorted(sent.begin(), sent.end())) << size;

        ASSERT_EQ(login.get(back.string(), "up.bin"), 0) << size << ": " << ftpLastReply();
        EXPECT_TRUE(readFile(back) == bytes) << size;
        const auto received = takeProgress();
        ASSERT_FALSE(received.empty()) << size;
        EXPECT_EQ(received.back(), std::make_pair(std::uint64_t{size}, std::uint64_t{size}))
            << size;
    }
    // A unique upload goes through the same writer.
    const std::string bytes = randomBytes(window + 7, 99);
    writeFile(source, bytes);
    ASSERT_EQ(login.putUnique(source.string(), "up.bin"), 0) << ftpLastReply();
    EXPECT_EQ(ftpLastUniqueName(), "up.bin.1");
    EXPECT_TRUE(readFile(server.rootDir() / "up.bin.1") == bytes);
    EXPECT_EQ(takeConnections(), 0) << "every call used the one session";
}

TEST_F(SftpTransfers, CancelEndsTheTransferLeavesNoHalfFileAndKeepsTheSession) {
    // Large enough that the cancel comes long before the end; sparse, so
    // cheap to make.
    constexpr std::uintmax_t size = 256ULL * 1024 * 1024;
    const fs::path remoteBig = server.rootDir() / "big.bin";
    const fs::path localBig = local.path() / "big.bin";
    const fs::path downloads = local.path() / "downloads";
    fs::create_directory(downloads);
    const fs::path target = downloads / "big.bin";
    std::ofstream(remoteBig).close();
    fs::resize_file(remoteBig, size);
    std::ofstream(localBig).close();
    fs::resize_file(localBig, size);
    const std::string old = "the old local file";
    writeFile(target, old);

    const fs::path uploaded = server.rootDir() / "up.bin";
    const struct {
        const char* name;
        std::function<int()> transfer;
        std::function<std::uintmax_t()> bytesMoved;
    } cases[] = {
        {"download", [&] { return login.get(target.string(), "big.bin"); },
         [&] { return bytesInDirectory(downloads) - old.size(); }},
        {"upload", [&] { return login.put(localBig.string(), "up.bin"); },
         [&] { return sizeOf(uploaded); }},
    };
    for (const auto& c : cases) {
        {
            CancelWhenBytesArrive cancel(c.bytesMoved);
            EXPECT_NE(c.transfer(), 0) << c.name;
        }
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED) << c.name;
        // The answers still out were collected: the next call runs on the same
        // connection.
        const fs::path listing = local.path() / "listing";
        ASSERT_EQ(login.list(listing.string()), 0) << c.name << ": " << ftpLastReply();
        EXPECT_NE(lineFor(linesOf(listing), "big.bin"), "") << c.name;
        EXPECT_EQ(takeConnections(), 0) << c.name;
    }
    EXPECT_EQ(readFile(target), old);
    EXPECT_FALSE(fs::exists(uploaded)) << "a cancelled upload leaves no half file";
}

TEST_F(SftpTransfers, PartialDownloadGoesOnOnlyWhileTheRemoteFileIsTheSame) {
    // Large enough that the cancel comes part way; a block whose length is
    // no multiple of the request size, repeated, shows bytes out of place.
    const std::string block = randomBytes(1024 * 1024 + 13, 41);
    std::string bytes;
    while (bytes.size() < 64 * 1024 * 1024) {
        bytes += block;
    }
    const fs::path remote = server.rootDir() / "data.bin";
    const fs::path downloads = local.path() / "downloads";
    fs::create_directory(downloads);
    const fs::path target = downloads / "data.bin";
    const struct {
        const char* name;
        std::function<void()> changeRemote;
        bool resumes;
    } cases[] = {
        {"unchanged", [] {}, true},
        {"grown", [&] { writeFile(remote, bytes + "more"); }, false},
        {"touched",
         [&] {
             const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 86400, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, remote.c_str(), times, 0), 0);
         },
         false},
    };
    for (const auto& c : cases) {
        writeFile(remote, bytes);
        fs::remove(target);
        {
            // The partial file's own bytes, and only once its record is there:
            // the record is written first, through a hidden temporary file of
            // its own, and a cancel before any data rightly keeps nothing.
            CancelWhenBytesArrive cancel([&] { return ftpPartialFileBytes(target.string()); });
            ASSERT_NE(login.get(target.string(), "data.bin"), 0) << c.name;
        }
        ASSERT_EQ(ftpErrorCode(), FTP_ERR_ABORTED) << c.name;
        EXPECT_FALSE(fs::exists(target)) << c.name;
        // The partial file and its record; the partial holds the start of the file.
        const std::vector<fs::path> hidden = hiddenFiles(downloads);
        ASSERT_EQ(hidden.size(), 2u) << c.name;
        const std::uintmax_t kept = fs::file_size(hidden[0]);
        ASSERT_GT(kept, 0u) << c.name;
        ASSERT_LT(kept, bytes.size()) << c.name;
        EXPECT_TRUE(readFile(hidden[0]) == bytes.substr(0, kept)) << c.name;
        c.changeRemote();
        takeProgress();

        ASSERT_EQ(login.get(target.string(), "data.bin"), 0) << c.name << ": " << ftpLastReply();
        EXPECT_TRUE(readFile(target) == readFile(remote)) << c.name;
        // The transfer starts from the bytes kept, or from nothing.
        const auto progress = takeProgress();
        ASSERT_FALSE(progress.empty()) << c.name;
        EXPECT_EQ(progress.front(), std::make_pair(std::uint64_t{c.resumes ? kept : 0},
                                                   std::uint64_t{sizeOf(remote)}))
            << c.name;
        EXPECT_TRUE(hiddenFiles(downloads).empty()) << c.name;
    }
}

TEST_F(SftpTransfers, ResumesGoOnWithTheShorterTargetAndFactsTellWhatIsThere) {
    const std::string bytes = randomBytes(3 * 1024 * 1024 + 5, 45);
    const fs::path remote = server.rootDir() / "data.bin";
    const fs::path target = local.path() / "data.bin";
    writeFile(remote, bytes);
    const std::time_t modified = 1500000000;
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, remote.c_str(), times, 0), 0);

    FtpRemoteFacts facts;
    ASSERT_EQ(login.facts("data.bin", facts), 0) << ftpLastReply();
    EXPECT_TRUE(facts.exists && facts.sizeKnown && facts.modifiedKnown);
    EXPECT_EQ(facts.size, bytes.size());
    EXPECT_EQ(facts.modified, modified);
    ASSERT_EQ(login.facts("missing.bin", facts), 0) << ftpLastReply();
    EXPECT_FALSE(facts.exists);

    // The download appends what the local file lacks, counted from its size.
    writeFile(target, bytes.substr(0, 1000000));
    takeProgress();
    ASSERT_EQ(login.resumeGet(target.string(), "data.bin"), 0) << ftpLastReply();
    EXPECT_TRUE(readFile(target) == bytes);
    auto progress = takeProgress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().first, 1000000u);
    writeFile(target, bytes + "x");
    EXPECT_NE(login.resumeGet(target.string(), "data.bin"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_TRUE(readFile(target) == bytes + "x");

    // The upload writes from the remote file's end on.
    writeFile(target, bytes);
    writeFile(server.rootDir() / "up.bin", bytes.substr(0, 700000));
    takeProgress();
    ASSERT_EQ(login.resumePut(target.string(), "up.bin"), 0) << ftpLastReply();
    EXPECT_TRUE(readFile(server.rootDir() / "up.bin") == bytes);
    progress = takeProgress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front().first, 700000u);
    writeFile(server.rootDir() / "up.bin", bytes + "y");
    EXPECT_NE(login.resumePut(target.string(), "up.bin"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_TRUE(readFile(server.rootDir() / "up.bin") == bytes + "y");
    ASSERT_EQ(login.resumePut(target.string(), "new.bin"), 0) << ftpLastReply();
    EXPECT_TRUE(readFile(server.rootDir() / "new.bin") == bytes);
}

TEST_F(SftpTransfers, ACancelledUploadResumeKeepsTheRemoteFile) {
    // The remote file was there before: a cancel must not remove it, as it
    // removes the half-written file of a fresh upload.
    // A random head, then a sparse rest: large enough that the cancel comes
    // long before the end, and cheap to make.
    const std::string head = randomBytes(1024 * 1024, 46);
    const fs::path source = local.path() / "big.bin";
    const fs::path uploaded = server.rootDir() / "big.bin";
    writeFile(source, head);
    fs::resize_file(source, 256ULL * 1024 * 1024);
    writeFile(uploaded, head.substr(0, 4096));
    {
        CancelWhenBytesArrive cancel([&] { return sizeOf(uploaded); }, 8192);
        EXPECT_NE(login.resumePut(source.string(), "big.bin"), 0);
    }
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
    ASSERT_TRUE(fs::exists(uploaded));
    const std::string kept = readFile(uploaded);
    EXPECT_GE(kept.size(), 8192u);
    EXPECT_TRUE(kept.substr(0, head.size()) == head.substr(0, kept.size()));
}

TEST_F(SftpTransfers, ADownloadOfAFileThatShrinksOnTheServerFails) {
    // The server's size was told when the download began; a file cut back
    // meanwhile ends the reads early, and what arrived is not that file.
    const fs::path remote = server.rootDir() / "big.bin";
    writeFile(remote, randomBytes(1024 * 1024, 47));
    fs::resize_file(remote, 1024ULL * 1024 * 1024);
    const fs::path downloads = local.path() / "downloads";
    fs::create_directory(downloads);
    const fs::path target = downloads / "big.bin";
    writeFile(target, "the user's good file");
    {
        WhenBytesArrive shrink([&] { return bytesInDirectory(downloads); }, 100000,
                               [&] { fs::resize_file(remote, 3 * 1024 * 1024); });
        EXPECT_NE(login.get(target.string(), "big.bin"), 0);
    }
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
    EXPECT_NE(ftpLastReply().find(" of 1073741824 bytes arrived"), std::string::npos)
        << ftpLastReply();
    EXPECT_EQ(readFile(target), "the user's good file");
    // Every answer was read: the next call runs on the same session.
    ASSERT_EQ(login.changeDir("."), 0) << ftpLastReply();
    EXPECT_EQ(takeConnections(), 0);
}

} // namespace
