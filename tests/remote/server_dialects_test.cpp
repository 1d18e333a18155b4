// The remote list read from servers of other dialects: machine listings
// (pyftpdlib, ProFTPD and Pure-FTPd offer MLSD), a Windows server's listing, and names that are not
// UTF-8 (vsftpd sends the bytes of the disk as they are).

#include "remote/remote_fixture.h"

#include "fixtures/daemon_ftp_test_server.h"
#include "ftp/ftp_library.h"
#include "ftp/scripted_server.h"
#include "shell/command_ids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <utime.h>

namespace {

using qorftp::test::readFile;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

qorftp::test::FtpTestServer::Options withTranscript() {
    qorftp::test::FtpTestServer::Options options;
    options.transcript = true;
    return options;
}

// The directory the machine listing tests list: a sparse file of 5 GiB (hardly
// any on the disk), a UTF-8 name, a file of another year, and links to a
// directory and to a file.
const std::time_t OldTime = 826027215; // 1996-03-05 12:00:15 UTC

void makeListedDirectory(const fs::path& dir) {
    fs::create_directories(dir / "src");
    const int fd = ::open((dir / "big.iso").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 5368709120LL), 0);
    ::close(fd);
    writeFile(dir / "r\xc3\xa9sum\xc3\xa9.txt", "cv");
    writeFile(dir / "old.txt", "0123456789");
    const utimbuf when{OldTime, OldTime};
    ::utime((dir / "old.txt").c_str(), &when);
    fs::create_symlink("src", dir / "docs");
    fs::create_symlink("old.txt", dir / "latest");
}

class ServerDialects : public RemoteFixture {
  protected:
    ServerDialects() : RemoteFixture(withTranscript()) {}

    const FileRecord* remoteRow(const std::string& name) const {
        for (const platform::ContainerRecord* record : data->RemoteFiles->topLevelRecords()) {
            if (record->text() == name) {
                return dynamic_cast<const FileRecord*>(record);
            }
        }
        return nullptr;
    }

    std::vector<std::string> childNames(HostRecord* host) const {
        std::vector<std::string> names;
        for (const HostRecord* child : children(host)) {
            names.push_back(child->name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // What a machine listing of makeListedDirectory() shows on every server:
    // the size past 4 GiB exact, the time to the second in local time (UTC on
    // the wire), the UTF-8 name as it is.
    void expectExactFacts() const {
        const FileRecord* big = remoteRow("big.iso");
        ASSERT_NE(big, nullptr);
        EXPECT_EQ(big->size, 5368709120ull);
        const FileRecord* oldFile = remoteRow("old.txt");
        ASSERT_NE(oldFile, nullptr);
        std::tm local{};
        ::localtime_r(&OldTime, &local);
        EXPECT_EQ(oldFile->date,
                  (platform::CDate{static_cast<std::uint8_t>(local.tm_mday),
                                   static_cast<std::uint8_t>(local.tm_mon + 1),
                                   static_cast<std::uint16_t>(local.tm_year + 1900)}));
        EXPECT_EQ(oldFile->time, (platform::CTime{static_cast<std::uint8_t>(local.tm_hour),
                                                  static_cast<std::uint8_t>(local.tm_min), 15}));
        EXPECT_EQ(oldFile->precision, platform::TimePrecision::Seconds);
        EXPECT_NE(remoteRow("r\xc3\xa9sum\xc3\xa9.txt"), nullptr);
    }
};

// pyftpdlib offers MLSD and is listed with it. It follows links: the one to a
// directory is a directory, in the tree too; the one to a file a file of its
// target's size.
TEST_F(ServerDialects, AMachineListingGivesExactSizesTimesLinksAndUtf8Names) {
    makeListedDirectory(server.rootDir() / "m");
    HostRecord* host = addHost("/m");
    listRemote();

    expectExactFacts();
    const FileRecord* docs = remoteRow("docs");
    ASSERT_NE(docs, nullptr);
    EXPECT_TRUE(docs->directory);
    EXPECT_EQ(childNames(host), (std::vector<std::string>{"docs", "src"}));
    ASSERT_NE(remoteRow("latest"), nullptr);
    EXPECT_EQ(remoteRow("latest")->size, 10u);

    const std::vector<std::string> sent = server.transcript();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "MLSD"), sent.end());
    EXPECT_EQ(std::find(sent.begin(), sent.end(), "LIST"), sent.end());
}

// ProFTPD and Pure-FTPd list with MLSD too (the old file's time to the second
// shows it: LIST would give its year alone). They name links as links: a
// link row, which is no directory of the tree until it is opened.
TEST_F(ServerDialects, ProftpdAndPureFtpdGiveTheSameFactsAndNameLinks) {
    using qorftp::test::DaemonFtpTestServer;
    for (const auto kind :
         {DaemonFtpTestServer::Kind::ProFtpd, DaemonFtpTestServer::Kind::PureFtpd}) {
        SCOPED_TRACE(DaemonFtpTestServer::name(kind));
        DaemonFtpTestServer daemon(kind);
        makeListedDirectory(daemon.rootDir() / "m");
        HostRecord* host = addHost(daemon.remotePath("/m"), 1, "ftp://" + daemon.host());
        host->userId = daemon.user();
        host->password = daemon.password();
        listRemote();

        expectExactFacts();
        for (const std::string link : {"docs", "latest"}) {
            const FileRecord* row = remoteRow(link);
            ASSERT_NE(row, nullptr) << link;
            EXPECT_TRUE(row->link) << link;
            EXPECT_FALSE(row->directory) << link;
        }
        EXPECT_EQ(childNames(host), (std::vector<std::string>{"src"}));
        EXPECT_TRUE(ftpErrors.empty());
        ftpLogoff();
    }
}

// A Windows server's listing (a server without FEAT, so LIST): directories
// join the tree, files the list, with their sizes and times.
TEST_F(ServerDialects, AWindowsServersListingFillsTheListAndTheTree) {
    const std::string listing = "12-16-26  01:13PM       <DIR>          My Documents\r\n"
                                "01-02-2026  11:05AM                 0 empty file.txt\r\n"
                                "10-23-98  12:00PM           5368709120 big.iso\r\n";
    qorftp::test::ScriptedServer windows(
        [&](qorftp::test::ScriptedSession& s) { s.serve(listing); });
    HostRecord* host = addHost("/", 1, "ftp://" + windows.host());
    listRemote();

    EXPECT_EQ(childNames(host), (std::vector<std::string>{"My Documents"}));
    const FileRecord* big = remoteRow("big.iso");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->size, 5368709120ull);
    EXPECT_EQ(big->date, (platform::CDate{23, 10, 1998}));
    EXPECT_EQ(big->time, (platform::CTime{12, 0}));
    const FileRecord* empty = remoteRow("empty file.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->date, (platform::CDate{2, 1, 2026}));
    const FileRecord* documents = remoteRow("My Documents");
    ASSERT_NE(documents, nullptr);
    EXPECT_TRUE(documents->directory);
    ftpLogoff();
}

// A server that sends a name's bytes as its disk holds them: a name that is
// not UTF-8 keeps its bytes, so that the download asks the server for that
// very file (the list shows replacement marks where the bytes are not UTF-8).
TEST_F(ServerDialects, ANameThatIsNotUtf8DownloadsWithItsOwnBytes) {
    const std::string name = "caf\xe9 menu.txt";
    qorftp::test::ScriptedServer latin1([&](qorftp::test::ScriptedSession& s) {
        s.serve("-rw-r--r-- 1 ftp ftp 10 Dec 16 13:13 " + name + "\r\n", {},
                {{name, "not utf-8\n"}});
    });
    addHost("/", 1, "ftp://" + latin1.host());
    listRemote();
    ASSERT_NE(remoteRow(name), nullptr);

    const fs::path into = fs::path(tempDir()) / "into";
    fs::create_directories(into);
    selectLocalDirectory(into.string());
    selectFiles(data->RemoteFiles, {name});
    command(CMD_DOWNLOAD);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(ftpErrors.empty());
    EXPECT_EQ(readFile(into / name), "not utf-8\n");
    ftpLogoff();
    latin1.join();
    const std::vector<std::string> sent = latin1.transcript();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "RETR " + name), sent.end());
}

} // namespace
