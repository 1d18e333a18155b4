// Encrypted sessions in the running program: a listing meets a certificate it
// cannot verify, the user is asked in the dialog on the window thread while the
// worker waits, the answer is remembered in the trust store, and a changed
// certificate is refused with a warning. A bare host name on a server without
// TLS asks before the login goes out in the clear, and the status line says
// whether the session is encrypted.

#include "remote/remote_fixture.h"

#include "fixtures/test_certificates.h"
#include "ftp/ftp_library.h"
#include "platform/dialog.h"
#include "remote/remote_strings.h"
#include "shell/plain_login.h"
#include "shell/process_values.h"
#include "shell/server_trust.h"
#include "shell/status_texts.h"
#include "shell/trust_store.h"
#include "shell/user_messages.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

using namespace qorftp::test;
namespace fs = std::filesystem;

constexpr std::uint32_t STR_ENCRYPTION_FAILED = 0x44E;

TestCertificates& certificates() {
    static TestCertificates made;
    return made;
}

class EncryptedSessions : public RemoteFixture {
  protected:
    void TearDown() override {
        ftpLogoff();
        RemoteFixture::TearDown();
    }

    // A server with the certificate, explicit TLS, holding one file.
    std::unique_ptr<FtpTestServer> startTlsServer(const CertificateFiles& files, int port = 0) {
        FtpTestServer::Options options;
        options.tls = FtpTestServer::Options::Tls::Explicit;
        options.certificate = files.certificate;
        options.key = files.key;
        options.port = port;
        auto tls = std::make_unique<FtpTestServer>(options);
        writeFile(tls->rootDir() / "report.txt", "quarterly");
        return tls;
    }

    static std::string tlsHostText(const FtpTestServer& tls) {
        return "ftpes://127.0.0.1:" + std::to_string(tls.port());
    }
    HostRecord* addTlsHost(const FtpTestServer& tls) {
        HostRecord* host = addHost("/", 3, tlsHostText(tls));
        host->password = tls.password();
        return host;
    }

    // The listing's status text when encryption failed for the reason.
    std::string encryptionFailure(std::uint32_t reasonId, const std::string& hostText) const {
        return loadString(STR_REMOTE_LISTING) + loadString(STR_FAILURE) + ": " +
               loadString(STR_ENCRYPTION_FAILED) + ": " + loadString(reasonId) + " (" + hostText +
               ")";
    }
};

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(EncryptedSessions, AnUnverifiedCertificateIsTrustedOnceAndRefusedWhenItChanges) {
    const CertificateFiles first = certificates().selfSigned("localhost", "IP:127.0.0.1");
    const CertificateFiles second = certificates().selfSigned("localhost", "IP:127.0.0.1");
    const std::string firstPrint = TestCertificates::fingerprintOf(first);
    auto tls = startTlsServer(first);
    const int port = tls->port();
    const std::string peer = "127.0.0.1:" + std::to_string(port);
    addTlsHost(*tls);

    backend.queueDialogScript([&](platform::Dialog& dialog) {
        const std::string headline = dialog.controlText(ID_TRUST_HEADLINE);
        EXPECT_TRUE(contains(headline, peer)) << headline;
        EXPECT_TRUE(contains(headline, loadString(0x644))) << headline; // no trusted authority
        EXPECT_TRUE(contains(dialog.controlText(ID_TRUST_SUBJECT), "CN = localhost"));
        EXPECT_TRUE(contains(dialog.controlText(ID_TRUST_FINGERPRINT), firstPrint));
        EXPECT_TRUE(contains(dialog.controlText(ID_TRUST_VALIDITY), " UTC until "));
        dialog.click(platform::DID_OK);
    });
    listRemote();
    EXPECT_EQ(backend.dialogsShown, std::vector<std::uint32_t>{DLG_SERVER_TRUST});
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"report.txt"});
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_REMOTE_LISTING, {}, STR_ENCRYPTED));
    // The server speaks TLS: a plain offer from it later would be refused.
    const std::string trusted =
        "tls " + peer + " " + firstPrint + "\nencryption " + peer + " tls\n";
    EXPECT_EQ(readFile(trustStorePath()), trusted);
    struct stat info {};
    ASSERT_EQ(::stat(trustStorePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A new connection finds the certificate trusted: no question.
    ftpLogoff();
    listRemote();
    EXPECT_EQ(backend.dialogsShown.size(), 1u);
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"report.txt"});

    // Another certificate at the same host and port: refused, with a warning
    // that offers no way to take it.
    ftpLogoff();
    tls.reset();
    tls = startTlsServer(second, port);
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        EXPECT_TRUE(contains(dialog.controlText(ID_TRUST_HEADLINE), peer));
        EXPECT_TRUE(contains(dialog.controlText(ID_TRUST_STORED), firstPrint));
        EXPECT_TRUE(contains(dialog.controlText(ID_TRUST_FINGERPRINT),
                             TestCertificates::fingerprintOf(second)));
        EXPECT_FALSE(dialog.isEnabled(platform::DID_OK));
        dialog.click(platform::DID_OK);
        EXPECT_FALSE(dialog.isDismissed());
    });
    listRemote();
    EXPECT_EQ(backend.dialogsShown.size(), 2u);
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(ftpErrors.back(), FTP_ERR_ENCRYPTION);
    // changed since trusted
    EXPECT_EQ(statusText(STATUS_FTP), encryptionFailure(0x647, tlsHostText(*tls)));
    EXPECT_EQ(readFile(trustStorePath()), trusted);
}

TEST_F(EncryptedSessions, ARefusedCertificateIsNeitherUsedNorRemembered) {
    auto tls = startTlsServer(certificates().selfSigned("localhost", "IP:127.0.0.1"));
    addTlsHost(*tls);
    listRemote(); // the dialog has no script: it is cancelled
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(statusText(STATUS_FTP), encryptionFailure(0x644, tlsHostText(*tls)));
    EXPECT_FALSE(fs::exists(trustStorePath()));
    listRemote();
    EXPECT_EQ(backend.dialogsShown.size(), 2u); // asked again
}

TEST_F(EncryptedSessions, EveryProblemOfACertificateIsNamedAndItMayBeTrustedForThisRunOnly) {
    // Signed by an authority nobody here knows, expired, and made out for another name.
    auto tls = startTlsServer(certificates().expiredFor("other.example", "DNS:other.example"));
    const std::string peer = "127.0.0.1:" + std::to_string(tls->port());
    addTlsHost(*tls);
    backend.queueDialogScript([&](platform::Dialog& dialog) {
        const std::string separator = loadString(STR_REASONS_SEPARATOR);
        const std::string reasons =
            loadString(0x644) + separator + loadString(0x645) + separator + loadString(0x646);
        EXPECT_EQ(dialog.controlText(ID_TRUST_HEADLINE),
                  fillIn(loadString(STR_TRUST_QUESTION), {peer, reasons}));
        dialog.click(ID_TRUST_FOR_SESSION);
    });
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"report.txt"});
    // Nothing of the certificate is kept; that the server speaks TLS is.
    EXPECT_EQ(readFile(trustStorePath()), "encryption " + peer + " tls\n");
    ftpLogoff();
    listRemote();
    EXPECT_EQ(backend.dialogsShown, std::vector<std::uint32_t>{DLG_SERVER_TRUST});
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"report.txt"});
}

TEST_F(EncryptedSessions, ABareHostWithoutTlsAsksBeforeTheLoginGoesOutInTheClear) {
    writeFile(server.rootDir() / "open.txt", "anyone can read this");
    HostRecord* host = addHost("/", 3, server.host());
    const auto answer = [&](const std::string& peer, bool logIn, bool remember) {
        backend.queueDialogScript([=](platform::Dialog& dialog) {
            const std::string question = dialog.controlText(ID_PLAIN_HEADLINE);
            EXPECT_EQ(question, fillIn(loadString(STR_PLAIN_QUESTION), {peer}));
            EXPECT_TRUE(contains(question, "The password will cross the network readable"));
            EXPECT_FALSE(dialog.isChecked(ID_PLAIN_REMEMBER));
            if (remember) {
                dialog.click(ID_PLAIN_REMEMBER);
            }
            dialog.click(logIn ? platform::DID_OK : platform::DID_CANCEL);
        });
    };
    answer(server.host(), false, false);
    listRemote();
    EXPECT_EQ(backend.dialogsShown, std::vector<std::uint32_t>{DLG_PLAIN_LOGIN});
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(statusText(STATUS_FTP), encryptionFailure(0x724, server.host()));

    // Log in: the status line says the session is not encrypted, and the yes
    // holds for the run, not beyond it.
    answer(server.host(), true, false);
    listRemote();
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"open.txt"});
    EXPECT_EQ(statusText(STATUS_FTP), doneText(STR_REMOTE_LISTING, {}, STR_NOT_ENCRYPTED));
    ftpLogoff();
    listRemote();
    EXPECT_EQ(backend.dialogsShown.size(), 2u);
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"open.txt"});
    EXPECT_FALSE(fs::exists(trustStorePath()));

    // Remembered for another server: kept for its host and port.
    FtpTestServer other;
    writeFile(other.rootDir() / "open.txt", "anyone can read this too");
    HostRecord* second = addHost("/", 3, other.host());
    second->password = other.password();
    answer(other.host(), true, true);
    listRemote();
    EXPECT_EQ(backend.dialogsShown.size(), 3u);
    EXPECT_EQ(remoteFileNames(), std::vector<std::string>{"open.txt"});
    EXPECT_EQ(readFile(trustStorePath()), "encryption " + other.host() + " plain\n");

    // Where TLS is asked for, the same server is refused, and says why.
    selectHost(host);
    host->hostName = "ftpes://" + server.host();
    listRemote();
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(statusText(STATUS_FTP), encryptionFailure(0x641, host->hostName));
    EXPECT_EQ(backend.dialogsShown.size(), 3u);
}

TEST_F(EncryptedSessions, AServerKnownToSpeakTlsIsRefusedWhenItOffersNoneWithoutAQuestion) {
    // An earlier run saw TLS on this host and port.
    rememberTlsServer(server.host());
    addHost("/", 3, server.host());
    listRemote();
    EXPECT_TRUE(backend.dialogsShown.empty());
    EXPECT_TRUE(remoteFileNames().empty());
    EXPECT_EQ(statusText(STATUS_FTP), encryptionFailure(0x725, server.host()));
}
