// SFTP hosts in the running program: a listing meets a host key that
// ~/.ssh/known_hosts does not hold, the user is asked in the trust dialog while
// the worker waits, the key is added to known_hosts, and a changed host key is
// refused with a warning in the status line and no question. An encrypted key
// asks its passphrase in a dialog whose field does not echo, once for the run.

#include "remote/remote_fixture.h"

#include "fixtures/ssh_test_server.h"
#include "ftp/ftp_library.h"
#include "platform/dialog.h"
#include "remote/edit_back.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/key_passphrase.h"
#include "shell/process_values.h"
#include "shell/server_trust.h"
#include "shell/status_texts.h"
#include "shell/trust_store.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

namespace {

using namespace qorftp::test;
namespace fs = std::filesystem;

constexpr std::uint32_t STR_LOGIN_REFUSED = 0x44C;
constexpr std::uint32_t STR_ENCRYPTION_FAILED = 0x44E;

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class SftpSessions : public RemoteFixture {
  protected:
    void SetUp() override {
        RemoteFixture::SetUp();
        if (const char* old = std::getenv("HOME")) {
            m_oldHome = old;
        }
        // A home of the test's own that outlives the servers: its ~/.ssh holds
        // the client key and the known hosts.
        fs::create_directory(home.path() / ".ssh");
        fs::copy_file(ssh->clientHome() / ".ssh" / "id_ed25519",
                      home.path() / ".ssh" / "id_ed25519");
        ::setenv("HOME", home.path().c_str(), 1);
        ::unsetenv("SSH_AUTH_SOCK");
    }
    void TearDown() override {
        ftpLogoff();
        if (m_oldHome) {
            ::setenv("HOME", m_oldHome->c_str(), 1);
        }
        RemoteFixture::TearDown();
    }

    std::string encryptionFailure(std::uint32_t reasonId) const {
        return loadString(STR_REMOTE_LISTING) + loadString(STR_FAILURE) + ": " +
               loadString(STR_ENCRYPTION_FAILED) + ": " + loadString(reasonId) + " (" +
               ssh->host() + ")";
    }

    HostRecord* addSshHost() {
        HostRecord* host = addHost(ssh->rootDir().string(), 3, ssh->host());
        host->userId = ssh->user();
        host->password.clear();
        return host;
    }

    std::unique_ptr<SshTestServer> ssh = std::make_unique<SshTestServer>();
    TempDir home;

  private:
    std::optional<std::string> m_oldHome;
};

} // namespace

TEST_F(SftpSessions, AnUnknownHostKeyIsAskedInSshWordsUntilTrustedAndAChangedOneIsRefused) {
    writeFile(ssh->rootDir() / "report.txt", "quarterly");
    const fs::path knownHosts = home.path() / ".ssh" / "known_hosts";
    HostRecord* host = addSshHost();

    // Refused: no listing, and nothing remembered.
    backend.queueDialogScript([](platform::Dialog& dialog) { dialog.click(platform::DID_CANCEL); });
    listRemote();
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(statusText(STATUS_FTP), encryptionFailure(0x649));
    EXPECT_FALSE(fs::exists(knownHosts));

    // Trusted for this run: known_hosts stays as it was, and no new session asks.
    const auto trust = [&](std::uint32_t button) {
        const std::string peer = "127.0.0.1:" + std::to_string(ssh->port());
        backend.queueDialogScript([=, this](platform::Dialog& dialog) {
            EXPECT_EQ(dialog.controlText(ID_HOST_KEY_HEADLINE),
                      fillIn(loadString(STR_HOST_KEY_QUESTION), {peer, knownHosts.string()}));
            EXPECT_EQ(dialog.controlText(ID_HOST_KEY_TYPE), "Key type: ssh-ed25519");
            EXPECT_EQ(dialog.controlText(ID_HOST_KEY_FINGERPRINT),
                      "Fingerprint: " + ssh->hostKeySha256());
            EXPECT_TRUE(contains(dialog.controlText(ID_HOST_KEY_ADVICE), knownHosts.string()));
            // No certificate lines: a host key has no issuer and no validity.
            EXPECT_EQ(dialog.control(ID_TRUST_ISSUER), nullptr);
            EXPECT_EQ(dialog.control(ID_TRUST_VALIDITY), nullptr);
            dialog.click(button);
        });
    };
    trust(ID_TRUST_FOR_SESSION);
    listRemote();
    EXPECT_EQ(backend.dialogsShown, (std::vector<std::uint32_t>{DLG_HOST_KEY, DLG_HOST_KEY}));
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_REMOTE_LISTING, {}, STR_ENCRYPTED));
    ftpLogoff();
    listRemote();
    EXPECT_EQ(backend.dialogsShown.size(), 2u);
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"report.txt"});
    EXPECT_FALSE(fs::exists(knownHosts));

    // Another server, trusted and remembered: written the way OpenSSH writes it.
    ftpLogoff();
    ssh = std::make_unique<SshTestServer>();
    fs::copy_file(ssh->clientHome() / ".ssh" / "id_ed25519", home.path() / ".ssh" / "id_ed25519",
                  fs::copy_options::overwrite_existing);
    writeFile(ssh->rootDir() / "report.txt", "quarterly");
    host->hostName = ssh->host();
    host->remoteDir = ssh->rootDir().string();
    const int port = ssh->port();
    trust(platform::DID_OK);
    listRemote();
    EXPECT_EQ(backend.dialogsShown.size(), 3u);
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"report.txt"});
    EXPECT_TRUE(contains(readFile(knownHosts), "[" + std::string("127.0.0.1]:") +
                                                   std::to_string(port) + " ssh-ed25519 "));
    EXPECT_FALSE(fs::exists(trustStorePath())) << "host keys live in known_hosts only";
    ftpLogoff();
    listRemote();
    EXPECT_EQ(backend.dialogsShown.size(), 3u);

    // Another host key on the same port: refused, and the status line says why.
    ftpLogoff();
    ssh.reset();
    ssh = std::make_unique<SshTestServer>(SshTestServer::Options{port});
    listRemote();
    EXPECT_EQ(backend.dialogsShown.size(), 3u);
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(ftpErrors.back(), FTP_ERR_ENCRYPTION);
    EXPECT_EQ(statusText(STATUS_FTP), encryptionFailure(0x64A));
}

TEST_F(SftpSessions, AnEncryptedKeyAsksItsPassphraseOnceForTheRunInAFieldThatDoesNotEcho) {
    const std::string passphrase = "open sesame 99";
    ssh = std::make_unique<SshTestServer>(SshTestServer::Options{0, passphrase});
    const fs::path key = home.path() / ".ssh" / "id_ed25519";
    fs::copy_file(ssh->clientHome() / ".ssh" / "id_ed25519", key,
                  fs::copy_options::overwrite_existing);
    writeFile(ssh->rootDir() / "report.txt", "quarterly");
    addSshHost();
    const std::string peer = "127.0.0.1:" + std::to_string(ssh->port());
    const auto headline = [&](std::uint32_t stringId) {
        std::string text = loadString(stringId);
        text.replace(text.find("%1"), 2, key.string());
        text.replace(text.find("%2"), 2, peer);
        return text;
    };
    const auto answer = [&](std::uint32_t headlineId, const std::string& typed, bool ok) {
        backend.queueDialogScript([=](platform::Dialog& dialog) {
            EXPECT_EQ(dialog.templateId(), DLG_KEY_PASSPHRASE);
            EXPECT_EQ(dialog.controlText(ID_PASSPHRASE_HEADLINE), headline(headlineId));
            EXPECT_TRUE(dialog.control(ID_PASSPHRASE_ENTRY)->masked);
            // An OpenSSH-format key takes 127 bytes: the field takes no more, and says so.
            EXPECT_EQ(dialog.control(ID_PASSPHRASE_ENTRY)->maxLength, 127u);
            EXPECT_TRUE(contains(dialog.controlText(ID_PASSPHRASE_ADVICE),
                                 fillIn(loadString(STR_PASSPHRASE_LIMIT), {"127"})));
            dialog.typeText(ID_PASSPHRASE_ENTRY, std::string(200, 'x'));
            EXPECT_EQ(dialog.controlText(ID_PASSPHRASE_ENTRY).size(), 127u);
            dialog.typeText(ID_PASSPHRASE_ENTRY, typed);
            dialog.click(ok ? platform::DID_OK : platform::DID_CANCEL);
        });
    };

    // Cancel leaves the key out; without a password the login is refused.
    backend.queueDialogScript([](platform::Dialog& dialog) { dialog.click(platform::DID_OK); });
    answer(STR_PASSPHRASE_QUESTION, "half typed", false);
    listRemote();
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(ftpErrors.back(), FTP_ERR_LOGIN);
    EXPECT_EQ(statusText(STATUS_FTP), loadString(STR_REMOTE_LISTING) + loadString(STR_FAILURE) +
                                          ": " + loadString(STR_LOGIN_REFUSED) + " (" +
                                          ssh->host() + ")");

    // After a logoff it is asked again: a wrong passphrase, then the right one.
    ftpLogoff();
    answer(STR_PASSPHRASE_QUESTION, "not it", true);
    answer(STR_PASSPHRASE_WRONG, passphrase, true);
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(backend.dialogsShown,
              (std::vector<std::uint32_t>{DLG_HOST_KEY, DLG_KEY_PASSPHRASE, DLG_KEY_PASSPHRASE,
                                          DLG_KEY_PASSPHRASE}));

    // A new connection of the same login needs no question.
    ftpLogoff();
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(backend.dialogsShown.size(), 4u);
    EXPECT_EQ(statusText(STATUS_FTP).find(passphrase), std::string::npos);
}

namespace {

// SFTP long names carry no link target: the listing asks the server what each
// link leads to, so that a link to a directory lists as a directory and a link
// to a file as that file; a link that leads nowhere stays a link.
TEST_F(SftpSessions, LinksListAsWhatTheyLeadTo) {
    writeFile(ssh->rootDir() / "report.txt", "quarterly");
    fs::create_directory(ssh->rootDir() / "folder");
    fs::create_directory_symlink("folder", ssh->rootDir() / "to-folder");
    fs::create_symlink("report.txt", ssh->rootDir() / "to-report");
    fs::create_symlink("nowhere", ssh->rootDir() / "dangling");
    HostRecord* host = addSshHost();
    backend.queueDialogScript([](platform::Dialog& dialog) { dialog.click(platform::DID_OK); });
    listRemote();

    std::map<std::string, const FileRecord*> rows;
    for (const platform::ContainerRecord* record : data->RemoteFiles->topLevelRecords()) {
        rows[std::string(record->text())] = dynamic_cast<const FileRecord*>(record);
    }
    for (const char* directory : {"folder", "to-folder"}) {
        ASSERT_TRUE(rows.count(directory)) << directory;
        EXPECT_TRUE(rows[directory]->directory) << directory;
    }
    ASSERT_TRUE(rows.count("to-report"));
    EXPECT_FALSE(rows["to-report"]->directory);
    EXPECT_FALSE(rows["to-report"]->link) << "known to be a file";
    EXPECT_EQ(rows["to-report"]->size, 9u) << "the size of what it leads to";
    ASSERT_TRUE(rows.count("dangling"));
    EXPECT_FALSE(rows["dangling"]->directory);
    EXPECT_TRUE(rows["dangling"]->link);

    std::vector<std::string> entries;
    for (const HostRecord* child : children(host)) {
        entries.push_back(child->name);
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"folder", "to-folder"}));
}

// Edit and upload back over SFTP: the copy of the server's file, saved, goes
// back over it when the user says Upload.
TEST_F(SftpSessions, AnEditedFileGoesBackOverTheSameSession) {
    writeFile(ssh->rootDir() / "report.txt", "quarterly");
    addSshHost();
    backend.queueDialogScript([](platform::Dialog& dialog) { dialog.click(platform::DID_OK); });
    listRemote();
    selectFiles(data->RemoteFiles, {"report.txt"});
    RecordingEditor editor(fs::path(tempDir()) / "editor");
    command(CMD_EDIT_REMOTE_FILES);
    ASSERT_TRUE(waitFor([&] { return watchedEditedFiles().size() == 1; }));
    ASSERT_TRUE(settle());
    const fs::path copy = watchedEditedFiles()[0];
    EXPECT_EQ(readFile(copy), "quarterly");

    backend.queueDialogScript([](platform::Dialog& dialog) { dialog.click(platform::DID_OK); });
    writeFile(copy, "annual\n");
    EXPECT_TRUE(waitFor([&] { return readFile(ssh->rootDir() / "report.txt") == "annual\n"; }));
    ASSERT_TRUE(settle());
    command(CMD_STOP_WATCHING_EDITED_FILES);
}

} // namespace
