// Stopping transfers and going on with interrupted downloads: a cancel ends
// the call with code 6 and keeps the old local file; a partial download is
// kept and resumed with REST only while the remote file is the same.

#include "ftp_test_support.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace qorftp::test;
namespace fs = std::filesystem;

namespace {

// The lines of every connection, from the library's log: commands as they
// were sent, replies after "< ".
std::mutex g_logMutex;
// Filled by recordLine and emptied by takeLines, both under g_logMutex.
std::vector<std::string> g_lines;

void recordLine(const FtpLogLine& line) {
    std::lock_guard lock(g_logMutex);
    // Replies carry "< " before the server's text, so a prefix such as "ABOR" or "REST" matches
    // only commands the client sent.
    g_lines.push_back((line.kind == FtpLogKind::Command ? "" : "< ") + std::string(line.text));
}

std::vector<std::string> takeLines() {
    std::lock_guard lock(g_logMutex);
    // exchange returns the lines and leaves the log empty, so each call gives only what came since
    // the one before; tests call it to drop the login and CWD lines before they count.
    return std::exchange(g_lines, {});
}

std::size_t countOf(const std::vector<std::string>& lines, const std::string& prefix) {
    // A prefix match: "REST" counts every REST command, "REST 3145728" only one at that offset.
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.starts_with(prefix); });
}

// Each test gets its own paced server, a login for it and an empty local directory; the library's
// log goes to g_lines while the test runs.
class CancelAndResume : public ::testing::Test {
  protected:
    void SetUp() override {
        // Lines left by an earlier test are dropped before the sink is set.
        takeLines();
        ftpSetLogSink(&recordLine);
    }
    void TearDown() override {
        // The sink is removed before the logoff.
        ftpSetLogSink(nullptr);
        ftpLogoff();
    }

    // The bytes of the hidden files the library writes beside the targets.
    std::uintmax_t hiddenBytes() const { return qorftp::test::hiddenBytes(m_local.path()); }

    // The hidden files the library left beside the targets.
    std::vector<fs::path> hiddenFiles() const { return qorftp::test::hiddenFiles(m_local.path()); }
    // Full path of a file in the local directory, as the library's get and put take it.
    std::string local(const std::string& name) const { return (m_local.path() / name).string(); }

    // A paced server, so the transfers below are still running when a cancel comes partway
    // through.
    FtpTestServer m_server{pacedServer(8 * 1024 * 1024)};
    FtpLogin m_login = FtpLogin::of(m_server);
    TempDir m_local;
};

} // namespace

TEST_F(CancelAndResume, CancelEndsTheTransferAndKeepsTheConnection) {
    // The same bytes serve as the remote file to download and as the local file to upload.
    const std::string bytes = randomBytes(8 * 1024 * 1024, 21);
    writeFile(m_server.rootDir() / "big.bin", bytes);
    writeFile(local("up.bin"), bytes);
    // A local file under the download's name, which a cancelled download must leave as it was.
    writeFile(local("big.bin"), "the old local file");
    ASSERT_EQ(m_login.changeDir("/"), 0) << ftpErrorCode();
    takeLines();

    // The upload's target on the server, whose size tells how far the upload got.
    const fs::path uploaded = m_server.rootDir() / "up.bin";
    const struct {
        const char* name;
        std::function<int()> transfer;
        std::function<std::uintmax_t()> bytesMoved;
    } cases[] = {
        {"download", [&] { return m_login.get(local("big.bin"), "big.bin"); },
         [&] { return hiddenBytes(); }},
        {"upload", [&] { return m_login.put(local("up.bin"), "up.bin"); },
         [&] { return sizeOf(uploaded); }},
    };
    // Download first, then upload, over the same login.
    for (const auto& c : cases) {
        // Cancels once bytesMoved reports bytes: for the download the hidden partial file beside
        // the target, for the upload the server's copy. Its scope ends with each case.
        CancelWhenBytesArrive cancel(c.bytesMoved);
        EXPECT_NE(c.transfer(), 0) << c.name;
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED) << c.name;
        // The server answered the ABOR: the next call goes on without a new login.
        EXPECT_EQ(m_login.changeDir("/"), 0) << c.name;
        const std::vector<std::string> lines = takeLines();
        // Exactly one ABOR per cancelled transfer.
        EXPECT_EQ(countOf(lines, "ABOR"), 1u) << c.name;
        EXPECT_EQ(countOf(lines, "USER"), 0u) << c.name;
    }
    EXPECT_EQ(readFile(local("big.bin")), "the old local file");
    // The upload was stopped, so the server holds fewer bytes than were sent.
    EXPECT_LT(sizeOf(uploaded), bytes.size());
}

TEST_F(CancelAndResume, PartialDownloadGoesOnOnlyWhileTheRemoteFileIsTheSame) {
    const std::string bytes = randomBytes(6 * 1024 * 1024, 22);
    const fs::path remote = m_server.rootDir() / "data.bin";
    // Each case cancels a download halfway, changes the remote file or not, then downloads again
    // and checks whether REST was used.
    const struct {
        const char* name;
        int type;
        std::function<void()> changeRemote;
        bool resumes;
    } cases[] = {
        {"unchanged", FTP_TYPE_BINARY, [] {}, true},
        {"grown", FTP_TYPE_BINARY, [&] { writeFile(remote, bytes + "more"); }, false},
        // Shorter than the partial file: what the partial holds beyond it must go.
        {"shrunk", FTP_TYPE_BINARY, [&] { writeFile(remote, randomBytes(512 * 1024, 23)); }, false},
        {"touched", FTP_TYPE_BINARY,
         [&] {
             // The access time stays as it is (UTIME_OMIT) and the modification time goes back one
             // day, so the size and bytes are unchanged and only the time differs.
             const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 86400, 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, remote.c_str(), times, 0), 0);
         },
         false},
        {"ASCII", FTP_TYPE_ASCII, [] {}, false},
    };
    for (const auto& c : cases) {
        // Every case starts from the full original remote file and no local target.
        writeFile(remote, bytes);
        fs::remove(local("data.bin"));
        {
            // Cancels once half the file, 3 MiB of the 6 MiB, has reached the hidden partial file.
            CancelWhenBytesArrive cancel([&] { return hiddenBytes(); }, bytes.size() / 2);
            ASSERT_NE(m_login.get(local("data.bin"), "data.bin", c.type), 0) << c.name;
        }
        ASSERT_EQ(ftpErrorCode(), FTP_ERR_ABORTED) << c.name;
        // A cancelled download does not create the target; the bytes so far are only in hidden
        // files.
        EXPECT_FALSE(fs::exists(local("data.bin"))) << c.name;
        std::uintmax_t kept = 0;
        if (c.type == FTP_TYPE_BINARY) {
            // The partial file and its record; the partial holds the start of the file.
            const std::vector<fs::path> hidden = hiddenFiles();
            ASSERT_EQ(hidden.size(), 2u) << c.name;
            // The partial is hidden[0], its record the other file; the partial must be neither
            // empty nor complete.
            kept = fs::file_size(hidden[0]);
            ASSERT_GT(kept, 0u) << c.name;
            ASSERT_LT(kept, bytes.size()) << c.name;
            EXPECT_EQ(readFile(hidden[0]), bytes.substr(0, kept)) << c.name;
        } else {
            EXPECT_TRUE(hiddenFiles().empty()) << "ASCII keeps nothing";
        }
        // The remote changes only after the partial is kept, so the second get has to compare
        // them.
        c.changeRemote();
        takeLines();

        ASSERT_EQ(m_login.get(local("data.bin"), "data.bin", c.type), 0) << c.name;
        const std::vector<std::string> commands = takeLines();
        EXPECT_EQ(countOf(commands, "REST " + std::to_string(kept)), c.resumes ? 1u : 0u) << c.name;
        EXPECT_EQ(countOf(commands, "REST"), c.resumes ? 1u : 0u) << c.name;
        if (c.type == FTP_TYPE_BINARY) {
            // The result equals the remote as it is now; for "shrunk" this means the partial's
            // bytes past the new size are gone.
            EXPECT_EQ(readFile(local("data.bin")), readFile(remote)) << c.name;
        }
        // Once a get completes, no hidden file remains, whether it resumed or started over.
        EXPECT_TRUE(hiddenFiles().empty()) << c.name;
    }
}

namespace {

// A server that tells the size and time of the file it sends.
void describeFile(ScriptedSession& s, std::size_t size) {
    // The commands are read without checking them; the scripts below expect SIZE, then MDTM,
    // before the data connection.
    s.command(); // SIZE
    s.reply("213 " + std::to_string(size));
    s.command(); // MDTM
    // Both sessions give the same time and size, so between the two connections the file looks
    // unchanged, as a resume needs.
    s.reply("213 20240501120000");
}

} // namespace

TEST(ScriptedResume, DroppedConnectionGoesOnWithRestFromThePartialSize) {
    TempDir local;
    const std::string bytes = randomBytes(300000, 23);
    const std::size_t cut = 120000;
    // Two scripts, one for each connection in turn: the first drops partway, the second serves the
    // rest.
    ScriptedServer server(
        std::vector<ScriptedServer::Script>{[&](ScriptedSession& s) {
                                                s.logIn();
                                                s.command(); // TYPE I
                                                s.reply("200 ok");
                                                describeFile(s, bytes.size());
                                                s.passiveData();
                                                s.command(); // RETR
                                                s.reply("150 sending");
                                                // 120000 of the 300000 bytes, then both connections
                                                // close without a 226, so the first get fails with
                                                // FTP_ERR_ABORTED.
                                                s.sendData(bytes.substr(0, cut));
                                                s.closeData();
                                                s.closeControl(); // the connection drops
                                            },
                                            [&](ScriptedSession& s) {
                                                s.logIn();
                                                s.command();
                                                s.reply("200 ok");
                                                describeFile(s, bytes.size());
                                                s.passiveData();
                                                // In the second session REST comes after EPSV and
                                                // before RETR, as the expected transcript below also
                                                // shows.
                                                s.command(); // REST
                                                s.reply("350 restarting");
                                                s.command(); // RETR
                                                s.reply("150 sending the rest");
                                                // The remaining 180000 bytes, from offset 120000 on.
                                                s.sendData(bytes.substr(cut));
                                                s.closeData();
                                                s.reply("226 done");
                                                s.command(); // QUIT
                                                s.reply("221 bye");
                                            }});
    const FtpLogin login{"ftp://" + server.host(), "user", "secret", ""};
    const std::string target = (local.path() / "file.bin").string();
    EXPECT_NE(login.get(target, "file.bin"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
    ASSERT_EQ(login.get(target, "file.bin"), 0) << ftpErrorCode();
    ftpLogoff();
    server.join();

    EXPECT_EQ(readFile(target), bytes);
    const std::vector<std::string> transcript = server.transcript();
    // The second session's nine commands, from USER to QUIT, are the last nine lines of the
    // transcript.
    const std::vector<std::string> second(transcript.end() - 9, transcript.end());
    const std::vector<std::string> expected = {"USER user",     "PASS secret",   "TYPE I",
                                               "SIZE file.bin", "MDTM file.bin", "EPSV",
                                               "REST 120000",   "RETR file.bin", "QUIT"};
    EXPECT_EQ(second, expected);
    // Only file.bin is left: the partial file and its record were removed once the download
    // completed.
    EXPECT_EQ(std::distance(fs::directory_iterator(local.path()), fs::directory_iterator()), 1)
        << "the partial file and its record are gone";
}

TEST(ScriptedCancel, AServerThatAnswersAborKeepsItsConnectionOneThatDoesNotLosesIt) {
    // Run once with a server that answers ABOR and once with one that does not.
    for (const bool answers : {true, false}) {
        TempDir local;
        std::promise<void> sending;
        std::promise<void> done;
        // Shared so that each script can wait on it; a script ends only after the test has set
        // done, once the client's DELE is done.
        std::shared_future<void> finished = done.get_future().share();
        std::vector<ScriptedServer::Script> scripts = {[&](ScriptedSession& s) {
            s.logIn();
            s.command(); // TYPE I
            s.reply("200 ok");
            describeFile(s, 1000000);
            s.passiveData();
            s.command(); // RETR
            s.reply("150 sending");
            s.sendData("the first bytes and then a long pause");
            // Tells the cancel thread that data is flowing.
            sending.set_value();
            s.command(); // ABOR
            // The client sends ABOR and then PWD before the server replies, so the script reads
            // both first.
            s.command(); // PWD
            if (!answers) {
                s.command(); // nothing more comes: the client gives the connection up
                return;
            }
            // Three replies: 426 for the transfer, 226 for the ABOR and 257 for the PWD.
            s.reply("426 aborted");
            s.reply("226 ABOR done");
            s.reply("257 \"/\" is current");
            s.command(); // DELE
            s.reply("250 deleted");
            finished.wait();
        }};
        if (!answers) {
            // The second connection the client opens after giving up on the first; it logs in
            // again, so USER appears twice.
            scripts.push_back([&](ScriptedSession& s) {
                s.logIn();
                s.command(); // DELE
                s.reply("250 deleted");
                finished.wait();
            });
        }
        ScriptedServer server(scripts);
        const FtpLogin login{"ftp://" + server.host(), "user", "secret", ""};
        std::thread cancel([&] {
            sending.get_future().wait();
            // The client has taken the first bytes and waits for more.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ftpCancelTransfers();
        });
        EXPECT_NE(login.get((local.path() / "f").string(), "f"), 0);
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
        cancel.join();
        // Runs on the same connection when ABOR was answered and on a new one when not; either way
        // DELE old ends the transcript.
        EXPECT_EQ(login.deleteFile("old"), 0) << ftpErrorCode();
        // Released only after DELE, so no script ends its session before the client has finished.
        done.set_value();
        ftpLogoff();
        server.join();
        const std::vector<std::string> transcript = server.transcript();
        EXPECT_EQ(countOf(transcript, "ABOR"), 1u);
        // A second USER shows that the client logged in again.
        EXPECT_EQ(countOf(transcript, "USER"), answers ? 1u : 2u) << "answers ABOR: " << answers;
        EXPECT_EQ(transcript.back(), "DELE old");
    }
}

TEST(ScriptedCancel, ACancelledUploadEndsItsDataConnectionWithAReset) {
    // An orderly end of the stream would tell the server the file is complete.
    TempDir local;
    // Large enough that the upload is still sending when the cancel comes 100 ms after STOR is
    // answered.
    writeFile(local.path() / "up.bin", randomBytes(32 * 1024 * 1024, 24));
    std::promise<void> started;
    bool reset = false;
    ScriptedServer server([&](ScriptedSession& s) {
        s.logIn();
        s.command(); // TYPE I
        s.reply("200 ok");
        s.passiveData();
        s.command(); // STOR
        s.reply("150 go ahead");
        started.set_value();
        s.command(); // ABOR, sent once the data connection is gone
        s.receiveData(&reset);
        s.command(); // PWD
        // The same three replies as in the download cancel, here after PWD.
        s.reply("426 aborted");
        s.reply("226 ABOR done");
        s.reply("257 \"/\" is current");
        s.command(); // QUIT
        s.reply("221 bye");
    });
    std::thread cancel([&] {
        started.get_future().wait();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ftpCancelTransfers();
    });
    const FtpLogin login{"ftp://" + server.host(), "user", "secret", ""};
    EXPECT_NE(login.put((local.path() / "up.bin").string(), "up.bin"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
    cancel.join();
    ftpLogoff();
    server.join();
    EXPECT_TRUE(reset);
}

TEST(PartialFiles, ThoseLeftForAWeekAreRemoved) {
    TempDir dir;
    const auto week = std::chrono::hours(24 * 7);
    const struct {
        const char* name;
        std::chrono::hours age;
        bool removed;
    } files[] = {
        {".qorftp-partial-0123456789abcdef", week + std::chrono::hours(1), true},
        {".qorftp-partial-0123456789abcdef.info", week + std::chrono::hours(1), true},
        {".qorftp-partial-fedcba9876543210", week - std::chrono::hours(1), false},
        {".qorftp-partial-fedcba9876543210.info", week + std::chrono::hours(2), false},
        {".qorftp-partial-1111111111111111.info", std::chrono::hours(1), true}, // alone
        {".qorftp-partial-3333333333333333-1", week + std::chrono::hours(1), true},
        {".qorftp-partial-3333333333333333-9", week + std::chrono::hours(1), false},
        {".qorftp-AbCdEf123456", week + std::chrono::hours(1), true},
        {".qorftp-partial-notahexnumber!", week + std::chrono::hours(1), false},
        {".qorftp-short", week + std::chrono::hours(1), false},
        {".profile", week * 10, false},
        {"notes.txt", week * 10, false},
    };
    for (const auto& f : files) {
        writeFile(dir.path() / f.name, "x");
        // Each file is backdated by setting its last write time to now minus its age.
        fs::last_write_time(dir.path() / f.name, fs::file_time_type::clock::now() - f.age);
    }
    // A download still holds this one.
    const fs::path held = dir.path() / ".qorftp-partial-2222222222222222";
    writeFile(held, "in use");
    fs::last_write_time(held, fs::file_time_type::clock::now() - week * 2);
    // An exclusive flock stands for a download still at work; the file is two weeks old and must
    // stay.
    const int holder = ::open(held.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Someone else's file under such a name is not ours to remove (only root
    // can make one here).
    const fs::path foreign = dir.path() / ".qorftp-partial-4444444444444444";
    writeFile(foreign, "theirs");
    fs::last_write_time(foreign, fs::file_time_type::clock::now() - week * 2);
    const bool planted = ::chown(foreign.c_str(), 65534, static_cast<gid_t>(-1)) == 0;
    if (!planted) {
        fs::remove(foreign);
    }

    // 7 * 24 * 3600 is 604800 seconds, one week; the result counts only the files the table marks
    // as removed, not held or foreign.
    EXPECT_EQ(ftpRemoveStalePartialFiles(dir.path().string(), 7 * 24 * 3600), 5);
    for (const auto& f : files) {
        EXPECT_EQ(fs::exists(dir.path() / f.name), !f.removed) << f.name;
    }
    EXPECT_TRUE(fs::exists(held));
    EXPECT_EQ(fs::exists(foreign), planted);
    ::close(holder);
}
