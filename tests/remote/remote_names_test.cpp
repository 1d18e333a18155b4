// A new directory on the server and new names for what the remote list shows,
// on pyftpdlib, vsftpd and OpenSSH's SFTP server: the server's disk shows what
// happened, and the list and the host tree follow it.

#include "remote/remote_fixture.h"

#include "fixtures/daemon_ftp_test_server.h"
#include "fixtures/ssh_test_server.h"
#include "fixtures/vsftpd_test_server.h"
#include "ftp/ftp_library.h"
#include "ftp/ftp_test_support.h"
#include "remote/remote_names.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qorftp::test::readFile;
using qorftp::test::writeFile;
namespace fs = std::filesystem;

int trustEveryHostKey(const FtpHostKey&) {
    return FTP_CERTIFICATE_TRUSTED_FOR_SESSION;
}

// Where a server keeps its files and how the program logs in to it.
struct Served {
    fs::path root;        // the server's top on disk
    std::string hostName; // the host entry's text
    std::string userId;
    std::string password;
    std::string remoteDir; // of root/pub, as the server names it
};

// What the test put there belongs to whoever owns the server's top (vsftpd run
// by root serves as nobody, who must be able to rename it).
void handOver(const fs::path& root) {
    struct stat owner {};
    ASSERT_EQ(::stat(root.c_str(), &owner), 0);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        ASSERT_EQ(::lchown(entry.path().c_str(), owner.st_uid, owner.st_gid), 0);
    }
}

class RemoteNames : public RemoteFixture {
  protected:
    platform::ContainerRecord* row(const std::string& name) const {
        for (platform::ContainerRecord* record : data->RemoteFiles->topLevelRecords()) {
            if (record->text() == name) {
                return record;
            }
        }
        return nullptr;
    }

    HostRecord* child(HostRecord* parent, const std::string& name) const {
        for (HostRecord* entry : children(parent)) {
            if (entry->name == name) {
                return entry;
            }
        }
        return nullptr;
    }

    HostRecord* addServedHost(const Served& served) {
        HostRecord* host = addHost(served.remoteDir, 1, served.hostName);
        host->userId = served.userId;
        host->password = served.password;
        return host;
    }

    void typeInDialog(std::uint32_t commandId, std::uint32_t entry, const std::string& name,
                      std::string* shownFirst = nullptr) {
        backend.queueDialogScript([=](platform::Dialog& dialog) {
            if (shownFirst) {
                *shownFirst = dialog.controlText(entry);
            }
            dialog.typeText(entry, name);
            dialog.click(platform::DID_OK);
        });
        command(commandId);
        ASSERT_TRUE(settle());
    }

    void renameInPlace(const std::string& from, const std::string& to) {
        platform::ContainerRecord* record = row(from);
        ASSERT_NE(record, nullptr) << from;
        data->RemoteFiles->notify(platform::CN_REALLOCPSZ, record, to.size() + 1, to);
        ASSERT_TRUE(settle());
    }

    // Makes a directory, renames a file in place and a directory through the
    // dialog; the directory's entry in the tree, and one below it, follow.
    void makeAndRename(const Served& served) {
        const fs::path pub = served.root / "pub";
        fs::create_directories(pub / "old dir" / "inner");
        writeFile(pub / "a.txt", "a");
        writeFile(pub / "taken.txt", "keep me");
        handOver(served.root);
        HostRecord* host = addServedHost(served);
        listRemote();
        ASSERT_NE(child(host, "old dir"), nullptr);
        selectHost(child(host, "old dir"));
        listRemote(); // the tree learns of "inner"
        ASSERT_NE(child(child(host, "old dir"), "inner"), nullptr);
        selectHost(host);
        listRemote();

        typeInDialog(CMD_NEW_REMOTE_DIRECTORY, ID_NEW_REMOTE_DIRECTORY_NAME, "made");
        EXPECT_TRUE(fs::is_directory(pub / "made"));
        EXPECT_NE(row("made"), nullptr);
        EXPECT_NE(child(host, "made"), nullptr);

        renameInPlace("a.txt", "b c.txt");
        EXPECT_EQ(readFile(pub / "b c.txt"), "a");
        EXPECT_FALSE(fs::exists(pub / "a.txt"));
        EXPECT_EQ(row("a.txt"), nullptr);
        EXPECT_NE(row("b c.txt"), nullptr);

        data->RemoteFiles->setSelected(row("old dir"), true);
        std::string shownFirst;
        typeInDialog(CMD_RENAME_REMOTE, ID_RENAME_REMOTE_NAME, "new dir", &shownFirst);
        EXPECT_EQ(shownFirst, "old dir");
        EXPECT_TRUE(fs::is_directory(pub / "new dir" / "inner"));
        EXPECT_NE(row("new dir"), nullptr);
        HostRecord* renamed = child(host, "new dir");
        ASSERT_NE(renamed, nullptr);
        EXPECT_EQ(child(host, "old dir"), nullptr);
        EXPECT_EQ(renamed->remoteDir, served.remoteDir + "/new dir");
        HostRecord* inner = child(renamed, "inner");
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->remoteDir, served.remoteDir + "/new dir/inner");
        writeFile(pub / "new dir" / "inner" / "deep.txt", "d");
        handOver(served.root);
        selectHost(inner);
        listRemote();
        EXPECT_NE(row("deep.txt"), nullptr) << "the entry below follows the renamed directory";
        EXPECT_TRUE(ftpErrors.empty());

        // What has the new name already is never replaced, and a name that is a
        // path or ends the command is never sent.
        selectHost(host);
        listRemote();
        for (const std::string& name : {std::string("taken.txt"), std::string("../up.txt"),
                                        std::string("x\r\nDELE taken.txt")}) {
            const std::size_t boxes = backend.messageBoxes.size();
            renameInPlace("b c.txt", name);
            EXPECT_EQ(backend.messageBoxes.size(), boxes + 1) << name;
        }
        EXPECT_EQ(readFile(pub / "taken.txt"), "keep me");
        EXPECT_EQ(readFile(pub / "b c.txt"), "a");
        EXPECT_FALSE(fs::exists(served.root / "up.txt"));
        EXPECT_TRUE(ftpErrors.empty());
    }
};

TEST_F(RemoteNames, PyftpdlibMakesAndRenamesAndTheListAndTreeFollow) {
    makeAndRename({server.rootDir(), hostText(), server.user(), server.password(), "/pub"});
}

TEST_F(RemoteNames, VsftpdMakesAndRenamesAndTheListAndTreeFollow) {
    qorftp::test::VsftpdTestServer vsftpd;
    // vsftpd names its files below the login's directory.
    makeAndRename({vsftpd.rootDir(), "ftp://" + vsftpd.host(), vsftpd.user(), "", "pub"});
    ftpLogoff();
}

TEST_F(RemoteNames, SftpMakesAndRenamesAndTheListAndTreeFollow) {
    qorftp::test::SshTestServer ssh;
    const qorftp::test::ScopedEnv home("HOME", ssh.clientHome().string());
    ::unsetenv("SSH_AUTH_SOCK");
    ftpSetHostKeyCallback(trustEveryHostKey);
    makeAndRename({ssh.rootDir(), ssh.host(), ssh.user(), "", (ssh.rootDir() / "pub").string()});
    ftpLogoff();
    ftpSetHostKeyCallback(nullptr);
}

TEST_F(RemoteNames, ProftpdAndPureFtpdMakeAndRenameAndTheListAndTreeFollow) {
    using qorftp::test::DaemonFtpTestServer;
    for (const auto kind :
         {DaemonFtpTestServer::Kind::ProFtpd, DaemonFtpTestServer::Kind::PureFtpd}) {
        SCOPED_TRACE(DaemonFtpTestServer::name(kind));
        DaemonFtpTestServer daemon(kind);
        makeAndRename({daemon.rootDir(), "ftp://" + daemon.host(), daemon.user(), daemon.password(),
                       daemon.remotePath("/pub")});
        ftpLogoff();
    }
}

// A refused rename leaves the row as it was and says why in the status line.
TEST_F(RemoteNames, ARenameTheServerRefusesLeavesTheRow) {
    fs::create_directories(server.rootDir() / "pub");
    writeFile(server.rootDir() / "pub" / "a.txt", "a");
    addHost("/pub");
    listRemote();
    fs::remove(server.rootDir() / "pub" / "a.txt"); // gone behind the list's back
    renameInPlace("a.txt", "b.txt");
    EXPECT_NE(row("a.txt"), nullptr);
    EXPECT_EQ(row("b.txt"), nullptr);
    EXPECT_EQ(ftpErrors.size(), 1u);
}

} // namespace
