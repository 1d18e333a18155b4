// The calls behind the user's answers when a target exists: a download that
// goes on with the existing local file (open mode "a"), an upload that goes
// on with the shorter remote file, and the facts of a remote file (whether it
// exists, its size and time) that the questions are built on.

#include "ftp_test_support.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

class ResumeCalls : public ::testing::Test {
  protected:
    // Turns on the server's transcript, which newCommands reads; every other option keeps its
    // default.
    static FtpTestServer::Options withTranscript() {
        FtpTestServer::Options options;
        options.transcript = true;
        return options;
    }
    void TearDown() override { ftpLogoff(); }

    // The commands the server received since the last call of this.
    std::vector<std::string> newCommands() {
        const std::vector<std::string> all = m_server.transcript();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }
    // Matches by prefix, so "RETR" matches "RETR data.bin", and a bare verb checks whether that
    // command was sent at all.
    static bool has(const std::vector<std::string>& commands, const std::string& prefix) {
        return std::any_of(commands.begin(), commands.end(),
                           [&](const std::string& line) { return line.starts_with(prefix); });
    }
    std::string local(const std::string& name) const { return (m_local.path() / name).string(); }
    fs::path remote(const std::string& name) const { return m_server.rootDir() / name; }

    FtpTestServer m_server{withTranscript()};
    FtpLogin m_login = FtpLogin::of(m_server);
    TempDir m_local;
    std::size_t m_seen = 0;
};

// A failed stat gives 0, so a missing file compares as inode 0.
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST_F(ResumeCalls, ADownloadGoesOnWithTheLocalFileItselfFromItsSize) {
    const std::string bytes = randomBytes(700001, 41);
    writeFile(remote("data.bin"), bytes);
    writeFile(local("data.bin"), bytes.substr(0, 250000));
    const ino_t before = inodeOf(local("data.bin"));
    // Drops the login's commands, so the later check sees only what resumeGet sent.
    newCommands();

    ASSERT_EQ(m_login.resumeGet(local("data.bin"), "data.bin"), 0) << ftpErrorCode();
    EXPECT_TRUE(readFile(local("data.bin")) == bytes);
    // An unchanged inode shows the bytes were added to the existing file, not written to a new
    // file that then took its name.
    EXPECT_EQ(inodeOf(local("data.bin")), before) << "appended to, not replaced";
    const std::vector<std::string> commands = newCommands();
    // The restart offset is the local file's size: 250000 bytes already held.
    EXPECT_TRUE(has(commands, "REST 250000"));
    EXPECT_TRUE(has(commands, "RETR data.bin"));
    // A resume writes into the target itself and leaves no hidden partial file behind.
    EXPECT_TRUE(hiddenFiles(m_local.path()).empty());
}

TEST_F(ResumeCalls, ADownloadResumeThatCannotOrNeedNotGoOnLeavesTheLocalFile) {
    const std::string bytes = randomBytes(5000, 42);
    writeFile(remote("data.bin"), bytes);
    // Each case gives the local file's bytes, the transfer type, the error expected (0 for
    // success), whether RETR goes out, and the local file afterwards.
    const struct {
        const char* what;
        std::string localBytes;
        int type;
        std::uint32_t error; // 0: success
        bool retrieves;      // RETR sent
        std::string after;   // the local file afterwards
    } cases[] = {
        {"as long as the remote file", bytes, FTP_TYPE_BINARY, 0, false, bytes},
        {"longer than the remote file", bytes + "tail", FTP_TYPE_BINARY, FTP_ERR_REFUSED, false,
         bytes + "tail"},
        {"ASCII", bytes.substr(0, 100), FTP_TYPE_ASCII, FTP_ERR_LOCAL_FILE, false,
         bytes.substr(0, 100)},
        {"empty", "", FTP_TYPE_BINARY, 0, true, bytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(local("data.bin"), c.localBytes);
        newCommands();
        const int result = m_login.resumeGet(local("data.bin"), "data.bin", c.type);
        // Only a failure reads ftpErrorCode, so a success compares as 0 whatever code was left
        // from an earlier call.
        EXPECT_EQ(result == 0 ? 0 : ftpErrorCode(), c.error);
        EXPECT_TRUE(readFile(local("data.bin")) == c.after);
        EXPECT_EQ(has(newCommands(), "RETR"), c.retrieves);
    }
    // Nothing to go on from: the whole file, as a plain download.
    fs::remove(local("data.bin"));
    // With the local file removed, there is nothing to restart from, so no REST may go out.
    ASSERT_EQ(m_login.resumeGet(local("data.bin"), "data.bin"), 0) << ftpErrorCode();
    EXPECT_TRUE(readFile(local("data.bin")) == bytes);
    EXPECT_FALSE(has(newCommands(), "REST"));
}

TEST_F(ResumeCalls, AnUploadGoesOnFromTheEndOfTheShorterRemoteFile) {
    const std::string bytes = randomBytes(900007, 43);
    writeFile(local("up.bin"), bytes);
    writeFile(remote("up.bin"), bytes.substr(0, 300000));
    newCommands();

    ASSERT_EQ(m_login.resumePut(local("up.bin"), "up.bin"), 0) << ftpErrorCode();
    EXPECT_TRUE(readFile(remote("up.bin")) == bytes);
    const std::vector<std::string> commands = newCommands();
    // A shorter remote file is extended with APPE; STOR would start it over.
    EXPECT_TRUE(has(commands, "APPE up.bin"));
    EXPECT_FALSE(has(commands, "STOR"));

    const struct {
        const char* what;
        // Writing is skipped for an empty string, so the first case has no remote file and gets
        // the whole file through STOR.
        std::string remoteBytes; // empty: no remote file
        int type;
        std::uint32_t error;
        const char* verb;  // the transfer command sent, or nullptr
        std::string after; // the remote file afterwards
    } cases[] = {
        {"no remote file", "", FTP_TYPE_BINARY, 0, "STOR up.bin", bytes},
        {"as long", bytes, FTP_TYPE_BINARY, 0, nullptr, bytes},
        {"longer", bytes + "more", FTP_TYPE_BINARY, FTP_ERR_REFUSED, nullptr, bytes + "more"},
        {"ASCII", bytes.substr(0, 10), FTP_TYPE_ASCII, FTP_ERR_LOCAL_FILE, nullptr,
         bytes.substr(0, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no remote file, so no case sees what the one before it left.
        fs::remove(remote("up.bin"));
        if (!c.remoteBytes.empty()) {
            writeFile(remote("up.bin"), c.remoteBytes);
        }
        newCommands();
        const int result = m_login.resumePut(local("up.bin"), "up.bin", c.type);
        EXPECT_EQ(result == 0 ? 0 : ftpErrorCode(), c.error);
        EXPECT_TRUE(readFile(remote("up.bin")) == c.after);
        const std::vector<std::string> commands = newCommands();
        // A nullptr verb means neither STOR nor APPE went out: the call finished or failed before
        // any transfer.
        EXPECT_EQ(has(commands, "STOR") || has(commands, "APPE"), c.verb != nullptr);
        if (c.verb) {
            EXPECT_TRUE(has(commands, c.verb));
        }
    }
}

TEST_F(ResumeCalls, RemoteFactsTellSizeTimeAndAbsence) {
    // Over 4 GiB, where a 32-bit size would wrap; a sparse file costs no disk.
    const std::uint64_t big = (std::uint64_t{5} << 30) + 3;
    writeFile(remote("big.iso"), "");
    fs::resize_file(remote("big.iso"), big);
    const std::time_t modified = 1500000000; // 2017-07-14 02:40:00 UTC
    const timespec times[2] = {{modified, 0}, {modified, 0}};
    // Sets both the access and the modification time to the same second; flag 0 follows a symbolic
    // link.
    ASSERT_EQ(::utimensat(AT_FDCWD, remote("big.iso").c_str(), times, 0), 0);

    FtpRemoteFacts facts;
    ASSERT_EQ(m_login.facts("big.iso", facts), 0) << ftpErrorCode();
    EXPECT_TRUE(facts.exists);
    EXPECT_TRUE(facts.sizeKnown);
    EXPECT_EQ(facts.size, big);
    EXPECT_TRUE(facts.modifiedKnown);
    EXPECT_EQ(facts.modified, modified);

    // Set beforehand, so the check proves facts() clears exists for a missing file rather than
    // leaving it as it was.
    facts.exists = true;
    ASSERT_EQ(m_login.facts("missing.txt", facts), 0) << ftpErrorCode();
    EXPECT_FALSE(facts.exists);
    EXPECT_FALSE(facts.sizeKnown);
    EXPECT_FALSE(facts.modifiedKnown);
    // SIZE in binary: an ASCII type in force would count line ends otherwise.
    const std::vector<std::string> commands = newCommands();
    EXPECT_TRUE(has(commands, "TYPE I"));
}

TEST(ScriptedResumeCalls, ARefusedRestFailsTheDownloadResumeAndLeavesTheFile) {
    TempDir local;
    const fs::path target = local.path() / "f.bin";
    writeFile(target, "the first part");
    // The script takes the commands in this order and answers each one; a command out of order
    // gets an answer meant for another.
    ScriptedServer server([](ScriptedSession& s) {
        s.logIn();
        s.command(); // TYPE I
        s.reply("200 ok");
        s.command(); // SIZE
        s.reply("213 100");
        s.command(); // MDTM
        s.reply("213 20240501120000");
        s.passiveData();
        // 14 is the length of "the first part", the local file's size.
        s.command(); // REST 14
        s.reply("502 REST not implemented");
        // After the refused REST the client sends no RETR; the next command it sends is QUIT.
        s.command(); // QUIT, not RETR
        s.reply("221 bye");
    });
    const FtpLogin login{"ftp://" + server.host(), "user", "secret", ""};
    EXPECT_NE(login.resumeGet(target.string(), "f.bin"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    // The server's refusal is passed on word for word as the last reply.
    EXPECT_EQ(ftpLastReply(), "502 REST not implemented");
    // Logging off sends the QUIT that the script waits for, so join can return.
    ftpLogoff();
    server.join();
    // The refused resume leaves the local file as it was, with no bytes lost or added.
    EXPECT_EQ(readFile(target), "the first part");
    const std::vector<std::string> transcript = server.transcript();
    EXPECT_EQ(transcript.back(), "QUIT");
    EXPECT_EQ(transcript[transcript.size() - 2], "REST 14");
}

TEST(ScriptedResumeCalls, AnUploadResumeWithoutAppeGoesOnWithRestAndStor) {
    TempDir local;
    const std::string bytes = randomBytes(50000, 44);
    writeFile(local.path() / "up.bin", bytes);
    std::string received;
    ScriptedServer server([&](ScriptedSession& s) {
        s.logIn();
        s.command(); // TYPE I
        s.reply("200 ok");
        s.command(); // SIZE
        s.reply("213 20000");
        s.passiveData();
        // APPE is refused here, so the client opens a new passive connection and restarts with
        // REST at the remote size, then STOR.
        s.command(); // APPE
        s.reply("502 APPE not implemented");
        s.passiveData();
        s.command(); // REST 20000
        s.reply("350 restarting at 20000");
        s.command(); // STOR
        s.reply("150 go ahead");
        // The data connection should carry only the local bytes past offset 20000: 30000 of the
        // 50000.
        received = s.receiveData();
        s.reply("226 stored");
        // A SIZE of 50000 after the STOR confirms the server now holds the whole file.
        s.command(); // SIZE
        s.reply("213 50000");
        s.command(); // QUIT
        s.reply("221 bye");
    });
    const FtpLogin login{"ftp://" + server.host(), "user", "secret", ""};
    ASSERT_EQ(login.resumePut((local.path() / "up.bin").string(), "up.bin"), 0) << ftpErrorCode();
    ftpLogoff();
    server.join();
    EXPECT_TRUE(received == bytes.substr(20000));
    const std::vector<std::string> expected = {
        "USER user", "PASS secret", "TYPE I",      "SIZE up.bin", "EPSV", "APPE up.bin",
        "EPSV",      "REST 20000",  "STOR up.bin", "SIZE up.bin", "QUIT"};
    // The whole sequence is compared, so any extra command, or one out of place, fails the test,
    // including the second EPSV before REST.
    EXPECT_EQ(server.transcript(), expected);
}
