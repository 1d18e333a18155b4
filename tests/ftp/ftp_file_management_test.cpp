// Renaming, making directories and setting permissions on the server, on
// pyftpdlib, vsftpd, ProFTPD, Pure-FTPd and OpenSSH's SFTP server: the files
// on the server's disk show what the calls did.

#include "fixtures/daemon_ftp_test_server.h"
#include "fixtures/ssh_test_server.h"
#include "fixtures/vsftpd_test_server.h"
#include "ftp/mlsx_facts.h"
#include "ftp_test_support.h"
#include "scripted_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace qorftp::test;
namespace fs = std::filesystem;

std::uint32_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFFFFFF;
}

int rename(const FtpLogin& login, const std::string& from, const std::string& to) {
    return ftpRename(login.host, login.user, login.password, login.account, from, to);
}

int changeMode(const FtpLogin& login, const std::string& name, std::uint32_t mode) {
    return ftpChangeMode(login.host, login.user, login.password, login.account, name, mode);
}

int makeDir(const FtpLogin& login, const std::string& name) {
    return ftpMakeDir(login.host, login.user, login.password, login.account, name);
}

// What the test put on the server belongs to whoever owns its root (vsftpd
// run by root serves as nobody, who must be able to change it).
void handOver(const fs::path& root) {
    struct stat owner {};
    ASSERT_EQ(::stat(root.c_str(), &owner), 0);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), owner.st_uid, owner.st_gid), 0);
    }
}

// What every server here does alike: a file and a directory renamed (the
// directory with what it holds), a new directory, a rename of what is not
// there refused with the server's words.
void renameAndMake(const FtpLogin& login, const fs::path& root, const std::string& dir) {
    fs::create_directories(root / "pub" / "old dir");
    writeFile(root / "pub" / "old dir" / "inside.txt", "in");
    writeFile(root / "pub" / "a.txt", "a");
    handOver(root);
    ASSERT_EQ(login.changeDir(dir), 0) << ftpLastReply();
    EXPECT_EQ(rename(login, "a.txt", "b c.txt"), 0) << ftpLastReply();
    EXPECT_EQ(rename(login, "old dir", "new dir"), 0) << ftpLastReply();
    EXPECT_EQ(makeDir(login, "made"), 0) << ftpLastReply();
    EXPECT_EQ(readFile(root / "pub" / "b c.txt"), "a");
    EXPECT_FALSE(fs::exists(root / "pub" / "a.txt"));
    EXPECT_EQ(readFile(root / "pub" / "new dir" / "inside.txt"), "in");
    EXPECT_TRUE(fs::is_directory(root / "pub" / "made"));
    EXPECT_NE(rename(login, "no such file", "x"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_FALSE(ftpLastReply().empty());
}

// The mode of `name` in the directory's machine listing; 0xFFFFFFFF when it
// is not there or tells no mode.
std::uint32_t listedMode(const FtpLogin& login, const std::string& name) {
    TempDir local;
    EXPECT_EQ(login.list((local.path() / "listing").string()), 0) << ftpLastReply();
    std::istringstream lines(readFile(local.path() / "listing"));
    for (std::string line; std::getline(lines, line);) {
        MlsxEntry entry;
        if (parseMlsxLine(line, entry) && entry.name == name && entry.modeKnown) {
            return entry.mode;
        }
    }
    return 0xFFFFFFFF;
}

// SITE CHMOD on a file and a directory, seen on the disk and read back from
// the server's listing (MLSD, whose facts each server writes its own way).
void changeModes(const FtpLogin& login, const fs::path& root) {
    EXPECT_EQ(changeMode(login, "b c.txt", 0640), 0) << ftpLastReply();
    EXPECT_EQ(modeOf(root / "pub" / "b c.txt"), 0640u);
    EXPECT_EQ(changeMode(login, "new dir", 0750), 0) << ftpLastReply();
    EXPECT_EQ(modeOf(root / "pub" / "new dir"), 0750u);
    EXPECT_EQ(listedMode(login, "b c.txt"), 0640u);
    EXPECT_EQ(listedMode(login, "new dir"), 0750u);
    EXPECT_NE(changeMode(login, "no such file", 0600), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
}

TEST(FileManagement, PyftpdlibRenamesMakesAndSetsPermissions) {
    FtpTestServer server;
    const FtpLogin login = FtpLogin::of(server);
    renameAndMake(login, server.rootDir(), "/pub");
    changeModes(login, server.rootDir());
    // Nothing but the name goes after the bits: a CR LF in it is refused unsent.
    EXPECT_NE(changeMode(login, "x\r\nDELE b c.txt", 0600), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_NOT_SENT);
    EXPECT_NE(rename(login, "b c.txt", "x\nDELE b c.txt"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_NOT_SENT);
    EXPECT_TRUE(fs::exists(server.rootDir() / "pub" / "b c.txt"));
    ftpLogoff();
}

TEST(FileManagement, ProftpdAndPureFtpdRenameMakeAndSetPermissions) {
    using Kind = DaemonFtpTestServer::Kind;
    for (const Kind kind : {Kind::ProFtpd, Kind::PureFtpd}) {
        SCOPED_TRACE(DaemonFtpTestServer::name(kind));
        DaemonFtpTestServer server(kind);
        const FtpLogin login{"ftp://" + server.host(), server.user(), server.password(), ""};
        renameAndMake(login, server.rootDir(), server.remotePath("/pub"));
        changeModes(login, server.rootDir());
        ftpLogoff();
    }
}

// A name with a line break or a NUL would end the command early and start
// another: rename and chmod refuse it before anything goes to the server, so
// no RNFR is left waiting for its RNTO either.
TEST(FileManagement, NamesThatWouldSplitACommandAreRefusedUnsent) {
    ScriptedServer server([](ScriptedSession& s) {
        s.serve("", {{"RNFR a.txt", "350 Ready for the new name"}, {"RNTO b.txt", "250 Renamed"}});
    });
    const FtpLogin login{"ftp://" + server.host(), "user", "secret", ""};
    const std::string nul("c\0d", 3);
    const struct {
        std::string from;
        std::string to;
    } renames[] = {
        {"a.txt", "x\r\nDELE a.txt"}, {"x\nDELE a.txt", "b.txt"}, {"a.txt", nul}, {"a.txt", ""}};
    for (const auto& c : renames) {
        EXPECT_NE(rename(login, c.from, c.to), 0) << c.to;
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_NOT_SENT) << c.to;
    }
    for (const std::string& name : {std::string("x\r\nDELE a.txt"), nul}) {
        EXPECT_NE(changeMode(login, name, 0600), 0);
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_NOT_SENT);
    }
    EXPECT_EQ(rename(login, "a.txt", "b.txt"), 0) << ftpLastReply();
    ftpLogoff();
    server.join();
    const std::vector<std::string> sent = server.transcript();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& line) {
                                return line.starts_with("RNFR") || line.starts_with("SITE") ||
                                       line.starts_with("DELE");
                            }),
              1);
}

// vsftpd's anonymous login may rename and make directories, but it keeps
// SITE CHMOD from anonymous users: the refusal is the call's failure.
TEST(FileManagement, VsftpdRenamesAndMakesAndItsRefusalOfChmodIsAFailure) {
    VsftpdTestServer vsftpd;
    const FtpLogin login{"ftp://" + vsftpd.host(), vsftpd.user(), "", ""};
    renameAndMake(login, vsftpd.rootDir(), "pub");
    const std::uint32_t before = modeOf(vsftpd.rootDir() / "pub" / "b c.txt");
    EXPECT_NE(changeMode(login, "b c.txt", 0600), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_REFUSED);
    EXPECT_EQ(modeOf(vsftpd.rootDir() / "pub" / "b c.txt"), before);
    ftpLogoff();
}

int trustEveryHostKey(const FtpHostKey&) {
    return FTP_CERTIFICATE_TRUSTED_FOR_SESSION;
}

TEST(FileManagement, SftpRenamesMakesAndSetsPermissions) {
    SshTestServer ssh;
    const ScopedEnv home("HOME", ssh.clientHome().string());
    ::unsetenv("SSH_AUTH_SOCK");
    ftpSetHostKeyCallback(trustEveryHostKey);
    const FtpLogin login{ssh.host(), ssh.user(), "", ""};
    renameAndMake(login, ssh.rootDir(), (ssh.rootDir() / "pub").string());
    EXPECT_EQ(changeMode(login, "b c.txt", 0604), 0) << ftpLastReply();
    EXPECT_EQ(modeOf(ssh.rootDir() / "pub" / "b c.txt"), 0604u);
    ftpLogoff();
    ftpSetHostKeyCallback(nullptr);
}

} // namespace
