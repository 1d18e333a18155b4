// The batch engine against a real FTP server (pyftpdlib on loopback): whole
// trees down and up byte for byte, over one connection and several, with a
// file the server refuses, a server that takes two connections only, links
// that lead back, and a cancel in the middle that the next run resumes.

#include "fixtures/ssh_test_server.h"
#include "fixtures/test_certificates.h"
#include "fixtures/vsftpd_test_server.h"
#include "remote/batch/folder_batch.h"
#include "remote/site_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qorftp::test::FtpTestServer;
using qorftp::test::makeSite;
using qorftp::test::readFile;
using qorftp::test::TempDir;
using qorftp::test::treeOf;
using qorftp::test::writeFile;

// Hears of the batch's files, from several threads at once.
class RecordingObserver : public BatchObserver {
  public:
    // Called from the batch's worker threads, so every record is taken under the mutex; a nonzero
    // error puts the path in stopped instead of finished.
    void fileFinished(const FileJob& job, std::uint32_t error, std::uint64_t) override {
        std::lock_guard lock(m_mutex);
        (error == 0 ? finished : stopped).push_back(job.relativePath);
    }
    void fileSkipped(const FileJob& job) override {
        std::lock_guard lock(m_mutex);
        skipped.push_back(job.relativePath);
    }
    // Paths the walk leaves out, such as links leading back into the tree; a set, so the order in
    // which workers report does not matter.
    void leftOut(const std::string& relativePath) override {
        std::lock_guard lock(m_mutex);
        left.insert(relativePath);
    }
    // Records the question and gives every file the same answer, leaving the decision's second
    // member empty.
    ExistingDecision existingTarget(const FileJob& job, const TargetFacts&) override {
        std::lock_guard lock(m_mutex);
        asked.push_back(job.relativePath);
        return {answer, {}};
    }

    // Set by a test before run; Overwrite unless changed.
    ExistingAction answer = ExistingAction::Overwrite;
    std::vector<std::string> finished;
    std::vector<std::string> stopped;
    std::vector<std::string> skipped;
    std::vector<std::string> asked;
    std::set<std::string> left;

  private:
    std::mutex m_mutex;
};

class FolderBatchTest : public ::testing::Test {
  protected:
    // Builds an FTP request against the fixture's server, rooted at /pub. Tests that use another
    // server replace login, and for some uploads remoteDirectory, afterwards.
    BatchRequest request(BatchDirection direction, const fs::path& localDirectory,
                         std::vector<BatchEntry> entries, int connections) const {
        BatchRequest request;
        request.login = {"ftp://" + server.host(), server.user(), server.password(), ""};
        request.direction = direction;
        request.remoteDirectory = "/pub";
        request.localDirectory = localDirectory.string();
        request.entries = std::move(entries);
        request.connections = connections;
        return request;
    }

    void filesTheListingDescribes(const TempDir& into, bool machineListings);

    FtpTestServer server;
    TempDir local;
};

// The site directory is taken whole and notes.txt alone. The 18 equals the length of "picked on
// its own\n", the text the tests read back from notes.txt.
const std::vector<BatchEntry> sitePicked = {{"site", true}, {"notes.txt", false, 18}};

// Two links lead back into the tree, one to site's parent and one to deep itself. The walk must
// list them in left with a trailing slash instead of descending. Each connection count gets its
// own target directory and observer.
TEST_F(FolderBatchTest, DownloadsATreeByteForByteOverOneConnectionOrSeveral) {
    makeSite(server.rootDir() / "pub");
    // Links that lead back into the tree are not walked again.
    fs::create_directory_symlink("..", server.rootDir() / "pub" / "site" / "up");
    fs::create_directory_symlink(".", server.rootDir() / "pub" / "site" / "deep" / "here");
    auto expected = treeOf(server.rootDir() / "pub");
    for (const int connections : {1, 4}) {
        SCOPED_TRACE(connections);
        const fs::path into = local.path() / std::to_string(connections);
        fs::create_directory(into);
        RecordingObserver observer;
        FolderBatch batch(request(BatchDirection::Download, into, sitePicked, connections),
                          &observer);
        const BatchReport report = batch.run();

        EXPECT_EQ(treeOf(into), expected);
        // The streamed message is only built when the check fails, so front() is never called on
        // an empty list.
        EXPECT_TRUE(report.failures.empty()) << report.failures.front().path;
        EXPECT_FALSE(report.cancelled);
        EXPECT_FALSE(report.counts.walking);
        // Eight files: the seven under site plus notes.txt.
        EXPECT_EQ(report.counts.filesTotal, 8u);
        EXPECT_EQ(report.counts.filesDone, 8u);
        EXPECT_EQ(report.counts.bytesDone, report.counts.bytesTotal);
        // One 3 MiB file and seven small ones, notes.txt's 18 bytes among them: 3145728 + 78
        // bytes.
        EXPECT_EQ(report.counts.bytesTotal, 3u * 1024 * 1024 + 7 + 18 + 18 + 17 + 5 + 7 + 6);
        EXPECT_EQ(observer.finished.size(), 8u);
        EXPECT_EQ(observer.left, (std::set<std::string>{"site/up/", "site/deep/here/"}));
    }
}

// In the source, elsewhere and secret.txt lead out of the tree and deep/up leads back up; these
// three must land in left. home.html points at index.html inside the picked directory, so it is
// followed once and uploaded as a regular file, making nine files instead of eight.
TEST_F(FolderBatchTest, UploadsATreeByteForByteAndLeavesLinksOutOfItAlone) {
    const fs::path source = local.path() / "source";
    makeSite(source);
    fs::create_directories(server.rootDir() / "pub");
    // A link inside the picked directory is followed once; one that leads out
    // of it, or back up into it, is not.
    TempDir outside;
    writeFile(outside.path() / "secret.txt", "stays here\n");
    fs::create_directory_symlink(outside.path(), source / "site" / "elsewhere");
    fs::create_symlink(outside.path() / "secret.txt", source / "site" / "secret.txt");
    fs::create_directory_symlink("..", source / "site" / "deep" / "up");
    fs::create_symlink("index.html", source / "site" / "home.html");
    auto expected = treeOf(source);
    expected["site/home.html"] = "<html>home</html>\n";
    for (const int connections : {1, 4}) {
        SCOPED_TRACE(connections);
        // The server's pub is emptied each round so the second upload finds no targets left by the
        // first.
        fs::remove_all(server.rootDir() / "pub");
        fs::create_directories(server.rootDir() / "pub");
        RecordingObserver observer;
        FolderBatch batch(request(BatchDirection::Upload, source, sitePicked, connections),
                          &observer);
        const BatchReport report = batch.run();

        EXPECT_EQ(treeOf(server.rootDir() / "pub"), expected);
        EXPECT_TRUE(report.failures.empty()) << report.failures.front().path;
        EXPECT_EQ(report.counts.filesDone, 9u);
        EXPECT_EQ(observer.left,
                  (std::set<std::string>{"site/elsewhere", "site/secret.txt", "site/deep/up/"}));
    }
}

// The refusing server answers 550 for index.html. Each direction must report that one failure with
// its code and reply and still move the other seven files. Uploads go to the server's root, so
// that root is the target checked.
TEST_F(FolderBatchTest, AFileTheServerRefusesFailsAloneAndTheRestArrives) {
    FtpTestServer::Options options;
    options.refusedName = "index.html";
    FtpTestServer refusing(options);
    makeSite(refusing.rootDir() / "pub");
    for (const BatchDirection direction : {BatchDirection::Download, BatchDirection::Upload}) {
        const bool download = direction == BatchDirection::Download;
        SCOPED_TRACE(download ? "download" : "upload");
        const fs::path here = local.path() / (download ? "down" : "up");
        fs::create_directories(here);
        if (!download) {
            makeSite(here);
        }
        BatchRequest asked = request(direction, here, sitePicked, 2);
        asked.login = {"ftp://" + refusing.host(), refusing.user(), refusing.password(), ""};
        asked.remoteDirectory = download ? "/pub" : "/";
        const BatchReport report = FolderBatch(std::move(asked)).run();

        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_EQ(report.failures[0].path, "site/index.html");
        EXPECT_EQ(report.failures[0].error, FTP_ERR_REFUSED);
        EXPECT_EQ(report.failures[0].reply, "550 index.html: refused by the test server.");
        EXPECT_EQ(report.counts.filesFailed, 1u);
        EXPECT_EQ(report.counts.filesDone, 7u);
        const fs::path target = download ? here : refusing.rootDir();
        EXPECT_FALSE(fs::exists(target / "site" / "index.html"));
        EXPECT_EQ(readFile(target / "site" / "deep" / "1" / "2" / "3" / "leaf.txt"), "leaf\n");
        EXPECT_EQ(readFile(target / "notes.txt"), "picked on its own\n");
    }
}

// The server takes two connections from one address while the batch asks for four; the run must
// finish on at most two, with no failure.
TEST_F(FolderBatchTest, AServerThatTakesTwoConnectionsGetsTheWholeTreeOverTwo) {
    FtpTestServer::Options options;
    options.connectionsPerAddress = 2;
    FtpTestServer narrow(options);
    makeSite(narrow.rootDir() / "pub");
    BatchRequest asked = request(BatchDirection::Download, local.path(), sitePicked, 4);
    asked.login = {"ftp://" + narrow.host(), narrow.user(), narrow.password(), ""};
    const BatchReport report = FolderBatch(std::move(asked)).run();

    EXPECT_TRUE(report.failures.empty()) << report.failures.front().reply;
    EXPECT_EQ(report.counts.filesDone, 8u);
    EXPECT_LE(report.connectionsUsed, 2);
    EXPECT_GE(report.connectionsUsed, 1);
    EXPECT_EQ(treeOf(local.path()), treeOf(narrow.rootDir() / "pub"));
}

// Two files already exist locally and every question is answered Skip. Exactly those two are asked
// about and kept, and the other six arrive.
TEST_F(FolderBatchTest, ExistingTargetsFollowTheAnswerForEachFile) {
    makeSite(server.rootDir() / "pub");
    writeFile(local.path() / "notes.txt", "mine\n");
    fs::create_directories(local.path() / "site");
    writeFile(local.path() / "site" / "index.html", "my own\n");
    RecordingObserver observer;
    observer.answer = ExistingAction::Skip;
    const BatchReport report =
        FolderBatch(request(BatchDirection::Download, local.path(), sitePicked, 3), &observer)
            .run();

    // Sorted because three connections ask in no fixed order.
    std::sort(observer.asked.begin(), observer.asked.end());
    EXPECT_EQ(observer.asked, (std::vector<std::string>{"notes.txt", "site/index.html"}));
    EXPECT_EQ(readFile(local.path() / "notes.txt"), "mine\n");
    EXPECT_EQ(readFile(local.path() / "site" / "index.html"), "my own\n");
    EXPECT_EQ(report.counts.filesSkipped, 2u);
    EXPECT_EQ(report.counts.filesDone, 6u);
}

// Resume both ways, checked in the server's transcript. The download starts with 100000 of 300000
// bytes locally, so REST 100000 must be sent. Then the server copy is cut to 200000 bytes, and the
// upload must append the rest with APPE.
TEST_F(FolderBatchTest, AResumedTargetGetsOnlyWhatItLacksBothWays) {
    FtpTestServer::Options options;
    options.transcript = true;
    FtpTestServer recording(options);
    const std::string bytes = qorftp::test::randomBytes(300000, 7);
    fs::create_directories(recording.rootDir() / "pub" / "site");
    writeFile(recording.rootDir() / "pub" / "site" / "big.bin", bytes);
    fs::create_directories(local.path() / "site");
    writeFile(local.path() / "site" / "big.bin", bytes.substr(0, 100000));
    RecordingObserver observer;
    observer.answer = ExistingAction::Resume;
    BatchRequest down = request(BatchDirection::Download, local.path(), {{"site", true}}, 2);
    down.login = {"ftp://" + recording.host(), recording.user(), recording.password(), ""};
    EXPECT_TRUE(FolderBatch(std::move(down), &observer).run().failures.empty());
    // EXPECT_TRUE on the comparison keeps a failure from printing both 300000-byte strings.
    EXPECT_TRUE(readFile(local.path() / "site" / "big.bin") == bytes);

    writeFile(recording.rootDir() / "pub" / "site" / "big.bin", bytes.substr(0, 200000));
    BatchRequest up = request(BatchDirection::Upload, local.path(), {{"site", true}}, 2);
    up.login = {"ftp://" + recording.host(), recording.user(), recording.password(), ""};
    EXPECT_TRUE(FolderBatch(std::move(up), &observer).run().failures.empty());
    EXPECT_TRUE(readFile(recording.rootDir() / "pub" / "site" / "big.bin") == bytes);

    const auto transcript = recording.transcript();
    // True when the transcript holds the command line exactly as written.
    const auto sent = [&](const std::string& line) {
        return std::find(transcript.begin(), transcript.end(), line) != transcript.end();
    };
    EXPECT_TRUE(sent("REST 100000"));
    EXPECT_TRUE(sent("APPE /pub/site/big.bin"));
}

// A file's listing line gives its size and time, so a download asks the server
// for neither; a line that shows only a date (an old file) is too coarse to
// trust for resuming, and a link's line tells of the link, not of its file.
// A LIST line tells no seconds and an old file's line no time at all, and a
// link's line tells the link: those files are asked about. A machine listing
// tells every file's exact size and time, so nothing is asked.
TEST_F(FolderBatchTest, FilesTheListingDescribesAreFetchedWithoutAskingAgain) {
    // Once with LIST only and once with MLSD, each into a fresh directory.
    for (const bool machineListings : {false, true}) {
        SCOPED_TRACE(machineListings ? "MLSD" : "LIST");
        TempDir into;
        filesTheListingDescribes(into, machineListings);
    }
}

// big.bin is dated 800 days back (24 × 800 hours) and alias.txt links to index.html. With LIST
// only those two files may be asked SIZE and MDTM; with MLSD nothing may be.
void FolderBatchTest::filesTheListingDescribes(const TempDir& into, bool machineListings) {
    FtpTestServer::Options options;
    options.transcript = true;
    options.noMachineListings = !machineListings;
    FtpTestServer recording(options);
    const fs::path site = recording.rootDir() / "pub" / "site";
    makeSite(recording.rootDir() / "pub");
    fs::last_write_time(site / "big.bin",
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 800));
    fs::create_symlink("index.html", site / "alias.txt");
    BatchRequest down = request(BatchDirection::Download, into.path(), {{"site", true}}, 2);
    down.login = {"ftp://" + recording.host(), recording.user(), recording.password(), ""};
    const BatchReport report = FolderBatch(std::move(down)).run();
    ftpLogoff();

    EXPECT_TRUE(report.failures.empty());
    // The link arrives as a regular file holding index.html's content.
    auto expected = treeOf(site);
    expected["alias.txt"] = "<html>home</html>\n";
    EXPECT_EQ(treeOf(into.path() / "site"), expected);
    // Collects every SIZE and MDTM command sent, as a set so a repeat counts once.
    std::set<std::string> asked;
    for (const std::string& line : recording.transcript()) {
        if (line.starts_with("SIZE ") || line.starts_with("MDTM ")) {
            asked.insert(line);
        }
    }
    const std::set<std::string> notListed = {"MDTM /pub/site/alias.txt", "MDTM /pub/site/big.bin",
                                             "SIZE /pub/site/alias.txt", "SIZE /pub/site/big.bin"};
    EXPECT_EQ(asked, machineListings ? std::set<std::string>{} : notListed);
}

// The local site is a link to a directory outside the target. The batch must fail that one
// directory, write nothing through the link and still fetch notes.txt.
TEST_F(FolderBatchTest, ALocalLinkWhereADirectoryGoesIsNeverWrittenThrough) {
    makeSite(server.rootDir() / "pub");
    TempDir outside;
    fs::create_directory_symlink(outside.path(), local.path() / "site");
    const BatchReport report =
        FolderBatch(request(BatchDirection::Download, local.path(), sitePicked, 2)).run();

    EXPECT_TRUE(fs::is_empty(outside.path()));
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].path, "site/");
    EXPECT_EQ(readFile(local.path() / "notes.txt"), "picked on its own\n");
}

// Host-key callback that accepts any key; the SFTP test installs it for the local server and
// removes it at the end.
int trustEveryHostKey(const FtpHostKey&) {
    return FTP_CERTIFICATE_TRUSTED;
}

// The same batches over SFTP, against OpenSSH's server; its links resolve on
// the server, so a loop shows as a directory the walk has been in.
TEST(FolderBatchSftp, DownloadsAndUploadsATreeByteForByte) {
    // HOME points at the server's client home and SSH_AUTH_SOCK is removed, so no agent takes part
    // in the login. Remote directories are absolute paths below the server's root, and the upload
    // round goes into an up directory created for it. Only the download round checks left, since
    // the loop link is under pub.
    qorftp::test::SshTestServer ssh;
    qorftp::test::ScopedEnv home("HOME", ssh.clientHome().string());
    ::unsetenv("SSH_AUTH_SOCK");
    ftpSetHostKeyCallback(trustEveryHostKey);
    makeSite(ssh.rootDir() / "pub");
    fs::create_directory_symlink("..", ssh.rootDir() / "pub" / "site" / "up");
    TempDir local;
    for (const BatchDirection direction : {BatchDirection::Download, BatchDirection::Upload}) {
        const bool download = direction == BatchDirection::Download;
        SCOPED_TRACE(download ? "download" : "upload");
        BatchRequest request;
        request.login = {ssh.host(), ssh.user(), "", ""};
        request.direction = direction;
        request.remoteDirectory = (ssh.rootDir() / (download ? "pub" : "up")).string();
        request.localDirectory = local.path().string();
        request.entries = sitePicked;
        request.connections = 3;
        if (!download) {
            fs::create_directory(ssh.rootDir() / "up");
        }
        RecordingObserver observer;
        const BatchReport report = FolderBatch(std::move(request), &observer).run();

        EXPECT_TRUE(report.failures.empty()) << report.failures.front().reply;
        EXPECT_EQ(report.counts.filesDone, 8u);
        EXPECT_EQ(treeOf(download ? local.path() : ssh.rootDir() / "up"),
                  treeOf(ssh.rootDir() / "pub"));
        if (download) {
            EXPECT_EQ(observer.left, (std::set<std::string>{"site/up/"}));
        }
    }
    // Logs off and removes the callback, so later tests start with no session and no callback
    // installed.
    ftpLogoff();
    ftpSetHostKeyCallback(nullptr);
}

// vsftpd, which takes two connections from one address and names the real
// path of a directory entered through a link; encrypted, it refuses a data
// connection that does not resume its own control connection's session.
TEST(FolderBatchVsftpd, TwoConnectionsOfFourAndALinkBackToTheTreePlainAndEncrypted) {
    // Certificates for localhost, with their authority given to the client through SSL_CERT_FILE,
    // serve the encrypted round. Each round starts a vsftpd limited to two connections, links
    // site/deep/loop back to site by absolute path and asks for four connections.
    qorftp::test::TestCertificates certificates;
    const qorftp::test::CertificateFiles files =
        certificates.signedFor("localhost", "DNS:localhost,IP:127.0.0.1");
    qorftp::test::ScopedEnv authority("SSL_CERT_FILE", certificates.authority().string());
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        qorftp::test::VsftpdTestServer vsftpd(encrypted ? &files : nullptr, 2);
        const fs::path pub = vsftpd.rootDir() / "pub";
        makeSite(pub);
        fs::create_directory_symlink(pub / "site", pub / "site" / "deep" / "loop");
        TempDir local;
        BatchRequest request;
        request.login = {(encrypted ? "ftpes://" : "ftp://") + vsftpd.host(), vsftpd.user(), "",
                         ""};
        request.remoteDirectory = "pub"; // below the login's directory
        request.localDirectory = local.path().string();
        request.entries = sitePicked;
        request.connections = 4;
        RecordingObserver observer;
        const BatchReport report = FolderBatch(std::move(request), &observer).run();

        EXPECT_TRUE(report.failures.empty()) << report.failures.front().reply;
        EXPECT_LE(report.connectionsUsed, 2);
        auto expected = treeOf(pub);
        expected.erase("site/.htaccess"); // vsftpd lists no hidden files
        EXPECT_EQ(treeOf(local.path()), expected);
        // The loop is reported and not descended.
        EXPECT_EQ(observer.left, (std::set<std::string>{"site/deep/loop/"}));
        // Each round's session ends before the next server starts.
        ftpLogoff();
    }
}

} // namespace
