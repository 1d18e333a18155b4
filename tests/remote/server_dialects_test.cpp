// The remote list read from servers of other dialects: machine listings
// (pyftpdlib offers MLSD), a Windows server's listing, and names that are not
// UTF-8 (vsftpd sends the bytes of the disk as they are).

#include "remote/remote_fixture.h"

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
};

// A server that offers MLSD is listed with it: sizes past 4 GiB exact, the
// time to the second in local time (UTC on the wire), links as what they
// lead to where the server follows them, UTF-8 names as they are.
TEST_F(ServerDialects, AMachineListingGivesExactSizesTimesLinksAndUtf8Names) {
    const fs::path dir = server.rootDir() / "m";
    fs::create_directories(dir / "src");
    {
        // A sparse file: 5 GiB on the server's side, hardly any on the disk.
        const int fd = ::open((dir / "big.iso").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 5368709120LL), 0);
        ::close(fd);
    }
    writeFile(dir / "r\xc3\xa9sum\xc3\xa9.txt", "cv");
    writeFile(dir / "old.txt", "0123456789");
    const std::time_t old = 826027215; // 1996-03-05 12:00:15 UTC
    const utimbuf when{old, old};
    ::utime((dir / "old.txt").c_str(), &when);
    fs::create_symlink("src", dir / "docs");
    fs::create_symlink("old.txt", dir / "latest");

    HostRecord* host = addHost("/m");
    listRemote();

    const FileRecord* big = remoteRow("big.iso");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->size, 5368709120ull);
    const FileRecord* oldFile = remoteRow("old.txt");
    ASSERT_NE(oldFile, nullptr);
    std::tm local{};
    ::localtime_r(&old, &local);
    EXPECT_EQ(oldFile->date, (platform::CDate{static_cast<std::uint8_t>(local.tm_mday),
                                              static_cast<std::uint8_t>(local.tm_mon + 1),
                                              static_cast<std::uint16_t>(local.tm_year + 1900)}));
    EXPECT_EQ(oldFile->time, (platform::CTime{static_cast<std::uint8_t>(local.tm_hour),
                                              static_cast<std::uint8_t>(local.tm_min), 15}));
    EXPECT_EQ(oldFile->precision, platform::TimePrecision::Seconds);
    ASSERT_NE(remoteRow("r\xc3\xa9sum\xc3\xa9.txt"), nullptr);
    // pyftpdlib follows links: the one to a directory is a directory, in the
    // tree too; the one to a file a file of its target's size.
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
