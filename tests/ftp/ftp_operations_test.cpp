// Every call of the library against a real FTP server (pyftpdlib on loopback).

#include "ftp_test_support.h"

#include "ftp/progress.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

// Every test gets its own server and temporary directory; m_server is declared before m_login, so
// it is built first and m_login is made from a running server.
class FtpOperations : public ::testing::Test {
  protected:
    void TearDown() override { ftpLogoff(); }

    FtpTestServer m_server;
    TempDir m_local;
    FtpLogin m_login = FtpLogin::of(m_server);

    // A path in the server's root, so a test can place files on the server or read them back
    // without going through FTP.
    fs::path remote(const std::string& name) const { return m_server.rootDir() / name; }
    std::string local(const std::string& name) const { return (m_local.path() / name).string(); }
    // Names in the local directory, temporary files included.
    std::vector<std::string> localNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_local.path())) {
            names.push_back(entry.path().filename().string());
        }
        // Sorted, so the lists compare the same whatever order the directory gives.
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST_F(FtpOperations, BinaryTransfersAreByteExactBothWays) {
    // 3 * 1048576 + 17 = 3145745 bytes, so the transfer ends on a short final block.
    const std::string bytes = randomBytes(3 * 1024 * 1024 + 17, 1);
    writeFile(remote("down.bin"), bytes);
    ASSERT_EQ(m_login.get(local("down.bin"), "down.bin"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local("down.bin")), bytes);

    writeFile(local("up.bin"), bytes);
    ASSERT_EQ(m_login.put(local("up.bin"), "up.bin"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(remote("up.bin")), bytes);

    // A zero-byte file must still make the round trip and exist locally after the download.
    writeFile(local("empty"), "");
    ASSERT_EQ(m_login.put(local("empty"), "empty"), 0);
    ASSERT_EQ(m_login.get(local("empty.back"), "empty"), 0);
    EXPECT_TRUE(fs::exists(local("empty.back")));
    EXPECT_EQ(fs::file_size(local("empty.back")), 0u);
}

TEST_F(FtpOperations, AsciiTransfersConvertLineEnds) {
    // CR LF becomes LF, while a lone CR inside a line is kept as it is.
    writeFile(remote("wire.txt"), "line one\r\nline two\r\nbare\rcr\r\n");
    ASSERT_EQ(m_login.get(local("wire.txt"), "wire.txt", FTP_TYPE_ASCII), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local("wire.txt")), "line one\nline two\nbare\rcr\n");

    // What goes on the wire is checked against a scripted server; here the
    // round trip through a server that stores its native line ends.
    // Large enough that line ends fall on every buffer boundary somewhere.
    std::string big;
    // Each line is 35 bytes, so the loop stops at 59919 lines, 2097165 bytes, the first size at or
    // above 2097152.
    while (big.size() < 2 * 1024 * 1024) {
        big += "a line of text that is long enough\n";
    }
    writeFile(local("big.txt"), big);
    ASSERT_EQ(m_login.put(local("big.txt"), "big.txt", FTP_TYPE_ASCII), 0);
    ASSERT_EQ(m_login.get(local("big.back"), "big.txt", FTP_TYPE_ASCII), 0);
    // The upload adds the CR of each line end and the download removes it again, so the round trip
    // must return the same bytes.
    EXPECT_EQ(readFile(local("big.back")), big);
}

TEST_F(FtpOperations, DirectoryCommandsListingAndRawCommands) {
    fs::create_directories(remote("docs/old"));
    writeFile(remote("docs/readme.txt"), "hello\n");
    writeFile(remote("docs/notes.md"), "notes\n");

    ASSERT_EQ(m_login.changeDir("docs"), 0) << ftpErrorCode();
    ASSERT_EQ(m_login.list(local("listing")), 0) << ftpErrorCode();
    const std::string listing = readFile(local("listing"));
    EXPECT_NE(listing.find("readme.txt"), std::string::npos);
    EXPECT_NE(listing.find("notes.md"), std::string::npos);
    EXPECT_NE(listing.find("old"), std::string::npos);
    // The listing comes back in LF line ends, with no CR left.
    EXPECT_EQ(listing.find('\r'), std::string::npos) << "listing lines end in LF";

    // With a pattern the listing holds only the matching entry.
    ASSERT_EQ(m_login.list(local("pattern"), "notes.md"), 0) << ftpErrorCode();
    const std::string matched = readFile(local("pattern"));
    EXPECT_NE(matched.find("notes.md"), std::string::npos);
    EXPECT_EQ(matched.find("readme.txt"), std::string::npos);

    // Relative names follow the connection's directory.
    ASSERT_EQ(m_login.get(local("readme.txt"), "readme.txt"), 0);
    EXPECT_EQ(readFile(local("readme.txt")), "hello\n");

    // A raw MKD is relative to docs, where the connection now is.
    ASSERT_EQ(m_login.quote("MKD made"), 0) << ftpErrorCode();
    EXPECT_TRUE(fs::is_directory(remote("docs/made")));
    ASSERT_EQ(m_login.removeDir("made"), 0) << ftpErrorCode();
    EXPECT_FALSE(fs::exists(remote("docs/made")));

    ASSERT_EQ(m_login.site("CHMOD 600 notes.md"), 0) << ftpErrorCode();
    // CHMOD 600 leaves read and write for the owner only.
    EXPECT_EQ(fs::status(remote("docs/notes.md")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_EQ(m_login.deleteFile("notes.md"), 0) << ftpErrorCode();
    EXPECT_FALSE(fs::exists(remote("docs/notes.md")));

    // A raw CWD moves the connection as well; an absolute CWD goes anywhere.
    ASSERT_EQ(m_login.quote("CWD old"), 0);
    writeFile(remote("docs/old/inside"), "in old\n");
    ASSERT_EQ(m_login.get(local("inside"), "inside"), 0);
    ASSERT_EQ(m_login.changeDir("/"), 0);
    // A relative name with slashes resolves from the root after the absolute CWD.
    ASSERT_EQ(m_login.get(local("inside2"), "docs/old/inside"), 0);
    EXPECT_EQ(readFile(local("inside2")), "in old\n");
}

TEST_F(FtpOperations, UniqueUploadNeverReplacesAndReportsTheName) {
    writeFile(remote("report.txt"), "already there");
    writeFile(local("report.txt"), "new content");
    ASSERT_EQ(m_login.putUnique(local("report.txt"), "report.txt"), 0) << ftpErrorCode();
    // The name the server chose for the upload, which must differ from report.txt.
    const std::string name = ftpLastUniqueName();
    ASSERT_FALSE(name.empty());
    EXPECT_NE(name, "report.txt");
    EXPECT_EQ(readFile(remote(name)), "new content");
    EXPECT_EQ(readFile(remote("report.txt")), "already there");
}

TEST_F(FtpOperations, FailuresGiveTheirErrorCodes) {
    // A port that certainly refuses: bound once, then closed.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string closedPort = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    ::close(probe);

    writeFile(local("up.txt"), "x");
    writeFile(local("a-file"), "a regular file");
    FtpLogin badPassword = m_login;
    badPassword.password += "-wrong";
    FtpLogin unknownHost = m_login;
    // The .invalid top-level name is reserved and never resolves.
    unknownHost.host = "no-such-host.invalid";
    FtpLogin closed = m_login;
    closed.host = closedPort;
    FtpLogin badHostText = m_login;
    // An unclosed bracket, which cannot be read as a host.
    badHostText.host = "[::1";

    struct Case {
        const char* name;
        std::function<int()> call;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"bad password", [&] { return badPassword.changeDir("/"); }, FTP_ERR_LOGIN},
        {"unknown host", [&] { return unknownHost.changeDir("/"); }, FTP_ERR_HOST_NOT_FOUND},
        {"bad host text", [&] { return badHostText.changeDir("/"); }, FTP_ERR_HOST_NOT_FOUND},
        {"closed port", [&] { return closed.changeDir("/"); }, FTP_ERR_CONNECT},
        {"missing remote file", [&] { return m_login.get(local("missing"), "missing"); },
         FTP_ERR_REFUSED},
        {"missing directory", [&] { return m_login.changeDir("nowhere"); }, FTP_ERR_REFUSED},
        {"delete missing file", [&] { return m_login.deleteFile("missing"); }, FTP_ERR_REFUSED},
        {"unknown SITE command", [&] { return m_login.site("NOSUCHTHING"); }, FTP_ERR_REFUSED},
        {"local path under a regular file",
         [&] {
             writeFile(remote("r.txt"), "remote");
             // A file can never be made under a path whose parent is a regular file.
             return m_login.get(local("a-file") + "/r.txt", "r.txt");
         },
         FTP_ERR_LOCAL_FILE},
        {"local path is a directory", [&] { return m_login.get(m_local.path().string(), "r.txt"); },
         FTP_ERR_LOCAL_FILE},
        {"missing local file", [&] { return m_login.put(local("absent"), "x"); },
         FTP_ERR_LOCAL_FILE},
        {"open mode other than w and a",
         [&] {
             // The mode argument "r" is refused; the case name allows only w and a.
             return ftpGet(m_login.host, m_login.user, m_login.password, "", local("m"), "r.txt",
                           "r", FTP_TYPE_BINARY);
         },
         FTP_ERR_LOCAL_FILE},
    };
    for (const Case& c : cases) {
        EXPECT_NE(c.call(), 0) << c.name;
        EXPECT_EQ(ftpErrorCode(), c.code) << c.name;
    }
    // Failures that leave the connection in step do not break the next call.
    EXPECT_EQ(m_login.put(local("up.txt"), "up.txt"), 0) << ftpErrorCode();
}

TEST_F(FtpOperations, FailedDownloadLeavesTheOldLocalFile) {
    writeFile(local("keep.txt"), "precious local data");
    EXPECT_NE(m_login.get(local("keep.txt"), "not-on-server"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_EQ(readFile(local("keep.txt")), "precious local data");
    // A refused download leaves the old file unchanged and no temporary file beside it.
    EXPECT_EQ(localNames(), std::vector<std::string>{"keep.txt"}) << "no temporary file left";

    // A successful download replaces it and keeps its permissions.
    fs::permissions(local("keep.txt"), fs::perms::owner_read | fs::perms::owner_write);
    writeFile(remote("keep.txt"), "server version");
    ASSERT_EQ(m_login.get(local("keep.txt"), "keep.txt"), 0);
    EXPECT_EQ(readFile(local("keep.txt")), "server version");
    EXPECT_EQ(fs::status(local("keep.txt")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(localNames(), std::vector<std::string>{"keep.txt"});
}

TEST_F(FtpOperations, CommandTextsWithLineBreaksAreNeverSent) {
    writeFile(remote("victim"), "still here");
    // Each text carries a line break, except the last, which is empty.
    const std::function<int()> calls[] = {
        [&] { return m_login.quote("NOOP\r\nDELE victim"); },
        [&] { return m_login.site("CHMOD 777 x\nDELE victim"); },
        [&] { return m_login.deleteFile("x\r\nDELE victim"); },
        [&] { return m_login.get(local("v"), "victim\r\nDELE victim"); },
        [&] { return m_login.quote(""); },
    };
    for (const auto& call : calls) {
        EXPECT_NE(call(), 0);
        // Refused before sending, which is not the server's refusal.
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_NOT_SENT);
    }
    EXPECT_EQ(readFile(remote("victim")), "still here");
    // The same connection still works.
    EXPECT_EQ(m_login.get(local("v"), "victim"), 0);
}

TEST_F(FtpOperations, ProgressCountsTheBytesOfTheTransferFromItsStart) {
    // Static so that the captureless lambda can reach them, since it passes as a plain function.
    static std::mutex mutex;
    static std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    ftpSetProgressCallback([](std::uint64_t bytes, std::uint64_t total) {
        std::lock_guard lock(mutex);
        reports.emplace_back(bytes, total);
    });
    const std::string bytes = randomBytes(6 * 1024 * 1024, 2);
    writeFile(remote("p.bin"), bytes);
    writeFile(local("up.bin"), bytes);
    // A resumed download starts from what the local file holds: the bar's rate
    // and time left are reckoned from there.
    const std::uint64_t held = 2 * 1024 * 1024 + 17;
    writeFile(local("held.bin"), bytes.substr(0, held));
    const struct {
        const char* name;
        std::uint64_t start;
        std::function<int()> transfer;
    } cases[] = {
        {"download", 0, [&] { return m_login.get(local("p.bin"), "p.bin"); }},
        {"upload", 0, [&] { return m_login.put(local("up.bin"), "up.bin"); }},
        {"resumed download", held, [&] { return m_login.resumeGet(local("held.bin"), "p.bin"); }},
    };
    for (const auto& c : cases) {
        reports.clear();
        ASSERT_EQ(c.transfer(), 0) << c.name;
        std::lock_guard lock(mutex);
        ASSERT_GE(reports.size(), 2u) << c.name;
        // From where it starts to the whole file, every report knowing the size.
        EXPECT_EQ(reports.front(), std::make_pair(c.start, std::uint64_t{bytes.size()})) << c.name;
        EXPECT_EQ(reports.back(),
                  std::make_pair(std::uint64_t{bytes.size()}, std::uint64_t{bytes.size()}))
            << c.name;
        // Pairs compare by bytes first, and the total stays the same, so this checks that the byte
        // count never goes back.
        EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end())) << c.name;
    }
    // The resumed file ends as the complete copy.
    EXPECT_TRUE(readFile(local("held.bin")) == bytes);
    ftpSetProgressCallback(nullptr);
}

TEST(FtpConnections, ReturnToTheirDirectoryAfterTheServerDroppedThem) {
    FtpTestServer::Options options;
    // The server drops a connection idle for 0.5 s; the 1600 ms sleep below leaves it well past
    // that.
    options.idleTimeoutSeconds = 0.5;
    FtpTestServer server(options);
    const FtpLogin login = FtpLogin::of(server);
    TempDir local;
    fs::create_directories(server.rootDir() / "a/b");
    writeFile(server.rootDir() / "a/b/where.txt", "in a/b");
    writeFile(server.rootDir() / "where.txt", "at the top");

    ASSERT_EQ(login.changeDir("a"), 0);
    ASSERT_EQ(login.changeDir("b"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1600)); // the server drops us
    // The relative name must be found in a/b after the client reconnects, not in the top-level
    // where.txt.
    ASSERT_EQ(login.get((local.path() / "1").string(), "where.txt"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local.path() / "1"), "in a/b");

    // A logoff closes the connection; the next call comes back to a/b too.
    ftpLogoff();
    ASSERT_EQ(login.get((local.path() / "2").string(), "where.txt"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local.path() / "2"), "in a/b");
    ftpLogoff();
}

TEST(FtpConnections, ReachIPv6Servers) {
    FtpTestServer::Options options;
    options.ipv6 = true;
    std::unique_ptr<FtpTestServer> server;
    try {
        server = std::make_unique<FtpTestServer>(options);
    } catch (const std::exception&) {
        // The server could not be made on IPv6 loopback, so the test is skipped rather than
        // failed.
        GTEST_SKIP() << "no IPv6 loopback on this machine";
    }
    TempDir local;
    const std::string bytes = randomBytes(300000, 4);
    writeFile(server->rootDir() / "six", bytes);
    FtpLogin login = FtpLogin::of(*server);
    ASSERT_EQ(login.get((local.path() / "six").string(), "six"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local.path() / "six"), bytes);
    ASSERT_EQ(login.put((local.path() / "six").string(), "back"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(server->rootDir() / "back"), bytes);
    ftpLogoff();
}

TEST(FtpConnections, PassiveFallbackConnectsToTheControlPeerOnly) {
    FtpTestServer::Options options;
    options.noEpsv = true;
    options.masqueradeAddress = "192.0.2.1"; // an address nobody answers for
    FtpTestServer server(options);
    // A 3000 ms connect limit, so a connect to the named address would fail quickly rather than
    // pass.
    ScopedEnv quickConnect("QORFTP_FTP_CONNECT_TIMEOUT_MS", "3000");
    const FtpLogin login = FtpLogin::of(server);
    TempDir local;
    writeFile(server.rootDir() / "f", "through PASV");
    ASSERT_EQ(login.get((local.path() / "f").string(), "f"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local.path() / "f"), "through PASV");
    ftpLogoff();
}

TEST(FtpConnections, OneLoginTakesTurnsAcrossThreads) {
    FtpTestServer server;
    const FtpLogin login = FtpLogin::of(server);
    TempDir local;
    // Four threads of eight rounds each, 32 downloads through the one login.
    constexpr int threads = 4;
    constexpr int rounds = 8;
    for (int t = 0; t < threads; ++t) {
        writeFile(server.rootDir() / ("f" + std::to_string(t)), randomBytes(200000, t));
    }
    std::vector<std::thread> workers;
    std::vector<int> failures(threads, 0);
    for (int t = 0; t < threads; ++t) {
        // t is copied into each thread; each one downloads its own file and counts failures only
        // in its own slot.
        workers.emplace_back([&, t] {
            const std::string name = "f" + std::to_string(t);
            for (int round = 0; round < rounds; ++round) {
                const std::string target =
                    (local.path() / (name + "." + std::to_string(round))).string();
                // A download counts as failed when it returns nonzero or its content differs from
                // the server's file.
                if (login.get(target, name) != 0 ||
                    readFile(target) != readFile(server.rootDir() / name)) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(failures, std::vector<int>(threads, 0));
    ftpLogoff();
}

namespace {

TEST_F(FtpOperations, LoginDirectoryIsLearntWithoutMovingTheConnection) {
    fs::create_directories(remote("docs"));
    writeFile(remote("docs/inside.txt"), "in");
    ASSERT_EQ(m_login.changeDir("docs"), 0) << ftpErrorCode();
    std::string directory;
    // Asks for the login directory with the same credentials; the answer is the server root, "/".
    ASSERT_EQ(
        ftpLoginDirectory(m_login.host, m_login.user, m_login.password, m_login.account, directory),
        0)
        << ftpErrorCode();
    EXPECT_EQ(directory, "/");
    // Still in docs: a relative name is found there.
    ASSERT_EQ(m_login.get(local("inside.txt"), "inside.txt"), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local("inside.txt")), "in");
}

} // namespace
