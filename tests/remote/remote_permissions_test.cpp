// Permission bits set from the dialog for the selected rows of the remote list,
// on pyftpdlib (SITE CHMOD) and OpenSSH's SFTP server, read back from the next
// listing; vsftpd's refusal leaves everything as it was. And the list's
// permissions column, which the user may hide.

#include "remote/remote_fixture.h"

#include "fixtures/daemon_ftp_test_server.h"
#include "fixtures/ssh_test_server.h"
#include "fixtures/vsftpd_test_server.h"
#include "ftp/ftp_test_support.h"
#include "local/columns.h"
#include "remote/remote_permissions.h"
#include "shell/command_ids.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using qorftp::test::writeFile;
namespace fs = std::filesystem;

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type,
// so a regular file at 0100644 reads 0644. A failed stat gives 0xFFFFFFFF, which no expected mode
// in these tests matches.
std::uint32_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFFFFFF;
}

// Any host key is trusted for the session, so the SFTP login goes on without a trust prompt.
int trustEveryHostKey(const FtpHostKey&) {
    return FTP_CERTIFICATE_TRUSTED_FOR_SESSION;
}

class RemotePermissions : public RemoteFixture {
  protected:
    // Finds a top-level row by its shown text. It gives null both when no row has that text and
    // when the row is not a FileRecord.
    FileRecord* row(const std::string& name) const {
        for (platform::ContainerRecord* record : data->RemoteFiles->topLevelRecords()) {
            if (record->text() == name) {
                return dynamic_cast<FileRecord*>(record);
            }
        }
        return nullptr;
    }

    std::string permissionsText(const std::string& name) const {
        // The row must exist, and std::get throws if the cell holds anything other than a
        // string_view.
        const platform::CellValue value = row(name)->cellValue(FIELD_PERMISSIONS);
        return std::string(std::get<std::string_view>(value));
    }

    // Lists pub, picks a.txt and sub, and sets 0750 through the dialog: typed
    // as 700, then the group's read and execute boxes.
    void chooseAndSet(const std::string& remoteDir, const std::string& hostName,
                      const std::string& userId, const std::string& password = {}) {
        HostRecord* host = addHost(remoteDir, 1, hostName);
        host->userId = userId;
        // The fixture's own server gets its own password; any other login uses the one passed in,
        // which is empty unless given.
        host->password = userId == server.user() ? server.password() : password;
        listRemote();
        ASSERT_NE(row("a.txt"), nullptr);
        data->RemoteFiles->setSelected(row("a.txt"), true);
        data->RemoteFiles->setSelected(row("sub"), true);
        // The script is queued before the command, so it runs when the permissions dialog opens.
        backend.queueDialogScript([](platform::Dialog& dialog) {
            // The selected rows were listed at 0604, as makePub left them.
            EXPECT_EQ(dialog.controlText(ID_PERMISSIONS_OCTAL), "604") << "the listed bits";
            // The boxes run owner, group, others, each read, write, execute, so +2 is owner
            // execute, +3 group read, +5 group execute and +6 others read.
            EXPECT_TRUE(dialog.isChecked(ID_PERMISSIONS_FIRST_BOX + 6)) << "others read";
            // The 9 is no octal digit, so OK stays disabled until the text parses.
            dialog.typeText(ID_PERMISSIONS_OCTAL, "79");
            EXPECT_FALSE(dialog.isEnabled(platform::DID_OK)) << "no octal value";
            dialog.typeText(ID_PERMISSIONS_OCTAL, "700");
            EXPECT_TRUE(dialog.isEnabled(platform::DID_OK));
            EXPECT_FALSE(dialog.isChecked(ID_PERMISSIONS_FIRST_BOX + 6));
            EXPECT_TRUE(dialog.isChecked(ID_PERMISSIONS_FIRST_BOX + 2)) << "owner execute";
            dialog.click(ID_PERMISSIONS_FIRST_BOX + 3); // group read
            dialog.click(ID_PERMISSIONS_FIRST_BOX + 5); // group execute
            // 0700 plus group read (040) and group execute (010) gives 0750.
            EXPECT_EQ(dialog.controlText(ID_PERMISSIONS_OCTAL), "750");
            dialog.click(platform::DID_OK);
        });
        command(CMD_REMOTE_PERMISSIONS);
        ASSERT_TRUE(settle());
    }

    // The directory sub gets 0604 as well, and fs::permissions replaces the bits rather than
    // adding them.
    void makePub(const fs::path& root) {
        fs::create_directories(root / "pub" / "sub");
        writeFile(root / "pub" / "a.txt", "a");
        writeFile(root / "pub" / "b.txt", "b");
        for (const char* name : {"sub", "a.txt", "b.txt"}) {
            fs::permissions(root / "pub" / name, static_cast<fs::perms>(0604));
        }
        struct stat owner {};
        ASSERT_EQ(::stat(root.c_str(), &owner), 0);
        // lchown changes links themselves rather than their targets. It hands everything to the
        // owner of the server's top, so a server serving as that user may change the bits.
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), owner.st_uid, owner.st_gid), 0);
        }
    }

    // The bits on the disk and as the next listing tells them.
    void expectSet(const fs::path& pub) {
        // The disk is checked before relisting, because a row learns new bits only from the next
        // listing.
        EXPECT_TRUE(ftpErrors.empty());
        EXPECT_EQ(modeOf(pub / "a.txt"), 0750u);
        EXPECT_EQ(modeOf(pub / "sub"), 0750u);
        EXPECT_EQ(modeOf(pub / "b.txt"), 0604u) << "not chosen";
        listRemote();
        ASSERT_NE(row("a.txt"), nullptr);
        EXPECT_TRUE(row("a.txt")->modeKnown());
        EXPECT_EQ(row("a.txt")->mode(), 0750u);
        EXPECT_EQ(row("sub")->mode(), 0750u);
        // rwxr-x--- spells 0750 and rw----r-- spells 0604.
        EXPECT_EQ(permissionsText("a.txt"), "rwxr-x---");
        EXPECT_EQ(permissionsText("b.txt"), "rw----r--");
    }
};

TEST_F(RemotePermissions, PyftpdlibSetsTheChosenBitsOnEachChosenRow) {
    makePub(server.rootDir());
    chooseAndSet("/pub", hostText(), server.user());
    expectSet(server.rootDir() / "pub");
}

TEST_F(RemotePermissions, ProftpdAndPureFtpdSetTheChosenBitsOnEachChosenRow) {
    using qorftp::test::DaemonFtpTestServer;
    for (const auto kind :
         {DaemonFtpTestServer::Kind::ProFtpd, DaemonFtpTestServer::Kind::PureFtpd}) {
        SCOPED_TRACE(DaemonFtpTestServer::name(kind));
        DaemonFtpTestServer daemon(kind);
        makePub(daemon.rootDir());
        chooseAndSet(daemon.remotePath("/pub"), "ftp://" + daemon.host(), daemon.user(),
                     daemon.password());
        expectSet(daemon.rootDir() / "pub");
        // Each pass logs off before its daemon goes out of scope, so the next pass logs in afresh.
        ftpLogoff();
    }
}

TEST_F(RemotePermissions, SftpSetsTheChosenBitsOnEachChosenRow) {
    qorftp::test::SshTestServer ssh;
    // With HOME pointed at the server's client home and no agent socket, the login uses what that
    // home holds.
    const qorftp::test::ScopedEnv home("HOME", ssh.clientHome().string());
    ::unsetenv("SSH_AUTH_SOCK");
    ftpSetHostKeyCallback(trustEveryHostKey);
    makePub(ssh.rootDir());
    chooseAndSet((ssh.rootDir() / "pub").string(), ssh.host(), ssh.user());
    expectSet(ssh.rootDir() / "pub");
    ftpLogoff();
    // Resetting the callback keeps later tests from trusting every key.
    ftpSetHostKeyCallback(nullptr);
}

// vsftpd keeps SITE CHMOD from anonymous users: the refusal is a failure, the
// first one stops the rest, and nothing changes on the disk or in the list.
TEST_F(RemotePermissions, AServersRefusalChangesNothing) {
    qorftp::test::VsftpdTestServer vsftpd;
    makePub(vsftpd.rootDir());
    chooseAndSet("pub", "ftp://" + vsftpd.host(), vsftpd.user()); // below the login's directory
    EXPECT_EQ(ftpErrors.size(), 1u);
    EXPECT_EQ(modeOf(vsftpd.rootDir() / "pub" / "a.txt"), 0604u);
    ASSERT_NE(row("a.txt"), nullptr);
    // No listing follows the refusal, so the row keeps the mode it was listed with.
    EXPECT_EQ(row("a.txt")->mode(), 0604u);
    ftpLogoff();
}

TEST(OctalModes, AreUpToFourOctalDigits) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> mode;
    } cases[] = {
        {"644", 0644},          {"0755", 0755},      {"4755", 04755},       {"7", 07},
        {"", std::nullopt},     {"8", std::nullopt}, {"64 ", std::nullopt}, {"-644", std::nullopt},
        {"07777", std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(parseOctalMode(c.text), c.mode) << c.text;
    }
}

// The column comes and goes with View › Permissions column, and the choice
// is kept for the next start.
TEST_F(RemotePermissions, TheColumnCanBeHiddenAndTheChoiceIsKept) {
    // The column starts shown, and the remote list then has REMOTE_FILE_COLUMN_COUNT columns.
    ASSERT_TRUE(permissionsColumnShown());
    EXPECT_EQ(data->RemoteFiles->columns().size(), REMOTE_FILE_COLUMN_COUNT);
    command(CMD_PERMISSIONS_COLUMN);
    ASSERT_TRUE(settle());
    // Hidden, the list has FILE_COLUMN_COUNT columns and the menu item loses its check.
    EXPECT_EQ(data->RemoteFiles->columns().size(), FILE_COLUMN_COUNT);
    EXPECT_FALSE(permissionsColumnShown());
    EXPECT_FALSE(data->Menu->isItemChecked(CMD_PERMISSIONS_COLUMN));
    // A second toggle brings the column and the check back.
    command(CMD_PERMISSIONS_COLUMN);
    ASSERT_TRUE(settle());
    EXPECT_EQ(data->RemoteFiles->columns().size(), REMOTE_FILE_COLUMN_COUNT);
    EXPECT_TRUE(permissionsColumnShown());
    EXPECT_TRUE(data->Menu->isItemChecked(CMD_PERMISSIONS_COLUMN));
}

} // namespace
