// Encrypted sessions against real TLS servers (pyftpdlib's TLS handler and
// vsftpd on loopback) with certificates the tests make: explicit and implicit
// TLS, the choice a bare host name leaves to the server, certificates that
// are verified, refused or put to the certificate callback, sessions that
// stay resumable after a cancelled transfer, and downloads cut short.

#include "fixtures/test_certificates.h"
#include "fixtures/vsftpd_test_server.h"
#include "ftp/error_state.h"
#include "ftp/host_address.h"
#include "ftp/socket.h"
#include "ftp/tls_client.h"
#include "ftp_test_support.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <thread>
#include <vector>

using namespace qorftp::test;
namespace fs = std::filesystem;
using Tls = FtpTestServer::Options::Tls;

namespace {

// One authority and its certificates for the whole suite: openssl is slow.
TestCertificates& certificates() {
    static TestCertificates made;
    return made;
}

const CertificateFiles& loopbackCertificate() {
    static const CertificateFiles files =
        certificates().signedFor("localhost", "DNS:localhost,IP:127.0.0.1");
    return files;
}

FtpTestServer::Options tlsServer(const CertificateFiles& files, Tls tls = Tls::Explicit) {
    FtpTestServer::Options options;
    options.tls = tls;
    options.certificate = files.certificate;
    options.key = files.key;
    return options;
}

FtpLogin loginAt(const FtpTestServer& server, const std::string& scheme) {
    FtpLogin login = FtpLogin::of(server);
    login.host = scheme + server.host();
    return login;
}

// What the certificate callback saw, and what it answers.
struct CallbackRecord {
    int calls = 0;
    int answer = FTP_CERTIFICATE_REFUSED;
    std::string server, subject, issuer, validFrom, validUntil, sha256;
    int problem = 0;
    unsigned problems = 0;
};
CallbackRecord g_callback;

int recordCertificate(const FtpCertificate& certificate) {
    ++g_callback.calls;
    g_callback.server = certificate.server;
    g_callback.subject = certificate.subject;
    g_callback.issuer = certificate.issuer;
    g_callback.validFrom = certificate.validFrom;
    g_callback.validUntil = certificate.validUntil;
    g_callback.sha256 = certificate.sha256;
    g_callback.problem = certificate.problem;
    g_callback.problems = certificate.problems;
    return g_callback.answer;
}

std::vector<std::string> g_notes;
int g_logins = 0;

void recordNote(const FtpLogLine& line) {
    if (line.kind == FtpLogKind::Note) {
        g_notes.emplace_back(line.text);
    }
    if (line.kind == FtpLogKind::Command && line.text.starts_with("USER ")) {
        ++g_logins;
    }
}

class FtpTls : public ::testing::Test {
  protected:
    void TearDown() override {
        ftpLogoff();
        ftpSetCertificateCallback(nullptr);
        ftpSetLogSink(nullptr);
        g_callback = {};
        g_notes.clear();
        g_logins = 0;
    }

    ScopedEnv m_authority{"SSL_CERT_FILE", certificates().authority().string()};
    TempDir m_local;
    std::string local(const std::string& name) const { return (m_local.path() / name).string(); }
};

} // namespace

TEST_F(FtpTls, ExplicitTlsListsAndMovesFilesByteForByteOnReusedSessions) {
    // The server refuses every data connection that does not resume the
    // control connection's session, as vsftpd does by default.
    FtpTestServer::Options options = tlsServer(loopbackCertificate());
    options.requireSessionReuse = true;
    FtpTestServer server(options);
    FtpLogin login = FtpLogin::of(server);
    login.host = "ftpes://localhost:" + std::to_string(server.port()); // the name is checked
    const std::string bytes = randomBytes(3 * 1024 * 1024 + 5, 11);
    writeFile(server.rootDir() / "down.bin", bytes);

    ASSERT_EQ(login.get(local("down.bin"), "down.bin"), 0) << ftpErrorCode();
    EXPECT_TRUE(readFile(local("down.bin")) == bytes);
    EXPECT_EQ(ftpLastCallProtection(), FTP_PROTECTION_TLS);
    ASSERT_EQ(login.put(local("down.bin"), "up.bin"), 0) << ftpErrorCode();
    EXPECT_TRUE(readFile(server.rootDir() / "up.bin") == bytes);
    ASSERT_EQ(login.list(local("listing")), 0) << ftpErrorCode();
    const std::string listing = readFile(local("listing"));
    EXPECT_NE(listing.find(" down.bin\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" up.bin\n"), std::string::npos) << listing;
}

TEST_F(FtpTls, ImplicitTlsSpeaksTlsFromTheFirstByte) {
    FtpTestServer server(tlsServer(loopbackCertificate(), Tls::Implicit));
    const FtpLogin login = loginAt(server, "ftps://");
    const std::string bytes = randomBytes(700000, 12);
    writeFile(server.rootDir() / "f", bytes);
    ASSERT_EQ(login.get(local("f"), "f"), 0) << ftpErrorCode();
    EXPECT_TRUE(readFile(local("f")) == bytes);
    EXPECT_EQ(ftpLastCallProtection(), FTP_PROTECTION_TLS);
    ASSERT_EQ(login.put(local("f"), "back"), 0) << ftpErrorCode();
    EXPECT_TRUE(readFile(server.rootDir() / "back") == bytes);
    // Explicit TLS on an implicit port waits for a greeting that never comes
    // in the clear: it fails, and never falls back to plain.
    const ScopedEnv quickReply("QORFTP_FTP_REPLY_TIMEOUT_MS", "500");
    EXPECT_NE(loginAt(server, "ftpes://").get(local("g"), "f"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_TIMEOUT);
}

TEST_F(FtpTls, TheSchemeDecidesAndABareHostNeverFallsBackUnasked) {
    FtpTestServer plain;
    FtpTestServer tls(tlsServer(loopbackCertificate()));
    writeFile(plain.rootDir() / "f", "plain");
    writeFile(tls.rootDir() / "f", "tls");
    struct Case {
        const FtpTestServer& server;
        const char* scheme;
        std::uint32_t error;
        int problem;
        int protection;
        const char* note; // what the log says of the session
    };
    const Case cases[] = {
        // Without a yes to a login in the clear (no callback here), nothing is sent.
        {plain, "", FTP_ERR_ENCRYPTION, FTP_TLS_PLAIN_REFUSED, 0, nullptr},
        {plain, "ftp://", 0, 0, FTP_PROTECTION_PLAIN, nullptr},
        {plain, "FTPES://", FTP_ERR_ENCRYPTION, FTP_TLS_NOT_OFFERED, 0, nullptr},
        {tls, "", 0, 0, FTP_PROTECTION_TLS, "Encrypted: TLSv1.3"},
        {tls, "ftpes://", 0, 0, FTP_PROTECTION_TLS, "Encrypted: TLSv1.3"},
        {tls, "ftp://", 0, 0, FTP_PROTECTION_PLAIN, nullptr},
    };
    ftpSetLogSink(&recordNote);
    for (const Case& c : cases) {
        const FtpLogin login = loginAt(c.server, c.scheme);
        SCOPED_TRACE(login.host);
        g_notes.clear();
        const int result = login.get(local("f"), "f");
        EXPECT_EQ(result != 0 ? ftpErrorCode() : 0, c.error);
        EXPECT_EQ(ftpEncryptionProblem(), c.problem);
        EXPECT_EQ(ftpLastCallProtection(), c.protection);
        ASSERT_EQ(g_notes.size(), c.note ? 1u : 0u);
        if (c.note) {
            EXPECT_NE(g_notes[0].find(c.note), std::string::npos) << g_notes[0];
        }
        if (result == 0) {
            EXPECT_EQ(readFile(local("f")), readFile(c.server.rootDir() / "f"));
        }
    }
}

TEST_F(FtpTls, UnverifiedCertificatesAreRefusedWithTheirReason) {
    struct Case {
        const char* what;
        CertificateFiles files;
        int problem;
    };
    const Case cases[] = {
        {"self-signed", certificates().selfSigned("localhost", "IP:127.0.0.1"), FTP_TLS_UNTRUSTED},
        {"another host name", certificates().signedFor("other.example", "DNS:other.example"),
         FTP_TLS_NAME_MISMATCH},
        {"expired", certificates().expiredFor("localhost", "IP:127.0.0.1"), FTP_TLS_EXPIRED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FtpTestServer server(tlsServer(c.files));
        writeFile(server.rootDir() / "f", "secret");
        // By address and by name: each is checked its own way.
        for (const std::string host : {"127.0.0.1:", "ftpes://localhost:"}) {
            FtpLogin login = FtpLogin::of(server);
            login.host = host + std::to_string(server.port());
            EXPECT_NE(login.get(local("f"), "f"), 0) << login.host;
            EXPECT_EQ(ftpErrorCode(), FTP_ERR_ENCRYPTION);
            EXPECT_EQ(ftpEncryptionProblem(), c.problem);
        }
        EXPECT_FALSE(fs::exists(local("f")));
    }
}

TEST_F(FtpTls, TheCertificateCallbackSeesTheCertificateAndDecides) {
    const CertificateFiles selfSigned = certificates().selfSigned("localhost", "IP:127.0.0.1");
    FtpTestServer server(tlsServer(selfSigned));
    const FtpLogin login = loginAt(server, "ftpes://");
    writeFile(server.rootDir() / "f", "trusted");
    ftpSetCertificateCallback(&recordCertificate);

    g_callback.answer = FTP_CERTIFICATE_TRUSTED;
    ASSERT_EQ(login.get(local("f"), "f"), 0) << ftpErrorCode();
    ASSERT_EQ(login.list(local("listing")), 0) << ftpErrorCode();
    EXPECT_EQ(readFile(local("f")), "trusted");
    EXPECT_EQ(g_callback.calls, 1); // once per connection, not per transfer
    EXPECT_EQ(g_callback.server, "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(g_callback.subject, "CN = localhost");
    EXPECT_EQ(g_callback.issuer, "CN = localhost");
    EXPECT_EQ(g_callback.problem, FTP_TLS_UNTRUSTED);
    EXPECT_EQ(g_callback.sha256, TestCertificates::fingerprintOf(selfSigned));
    EXPECT_EQ(g_callback.sha256.size(), 95u);
    EXPECT_LT(g_callback.validFrom, g_callback.validUntil);
    EXPECT_EQ(g_callback.validUntil.substr(16), " UTC");

    const struct {
        int answer;
        int problem;
    } refusals[] = {{FTP_CERTIFICATE_CHANGED, FTP_TLS_CHANGED},
                    {FTP_CERTIFICATE_REFUSED, FTP_TLS_UNTRUSTED}};
    for (const auto& refusal : refusals) {
        ftpLogoff();
        g_callback.answer = refusal.answer;
        EXPECT_NE(login.get(local("g"), "f"), 0);
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_ENCRYPTION);
        EXPECT_EQ(ftpEncryptionProblem(), refusal.problem);
    }
    EXPECT_FALSE(fs::exists(local("g")));
}

TEST_F(FtpTls, LogoffAbortsAnEncryptedUploadAndTheProgramGoesOn) {
    FtpTestServer server(tlsServer(loopbackCertificate()));
    const FtpLogin login = loginAt(server, "ftpes://");
    writeFile(local("big"), randomBytes(256 * 1024 * 1024, 13));
    ASSERT_EQ(login.quote("NOOP"), 0) << ftpErrorCode(); // connected and logged in
    std::thread logoff([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ftpLogoff();
    });
    EXPECT_NE(login.put(local("big"), "big"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
    logoff.join();
}

TEST_F(FtpTls, TheTransferAfterACancelledOneGoesOnOnTheSameSession) {
    // Both servers refuse a data connection that does not resume the control
    // connection's session: vsftpd by default, pyftpdlib as asked. A cancel
    // that spoilt the session for resumption would fail the next transfer.
    FtpTestServer::Options options = tlsServer(loopbackCertificate());
    options.requireSessionReuse = true;
    FtpTestServer pyftpd(options);
    VsftpdTestServer vsftpd(&loopbackCertificate());
    const struct {
        const char* name;
        FtpLogin login;
        fs::path root;
    } servers[] = {
        {"pyftpdlib", loginAt(pyftpd, "ftpes://"), pyftpd.rootDir()},
        {"vsftpd", {"ftpes://" + vsftpd.host(), vsftpd.user(), "", ""}, vsftpd.rootDir()},
    };
    // A random head, then a sparse rest: the cancel comes long before the end.
    const std::string head = randomBytes(1024 * 1024, 14);
    const auto makeBig = [&](const fs::path& path) {
        writeFile(path, head);
        fs::resize_file(path, 512ULL * 1024 * 1024);
    };
    makeBig(local("big.bin"));
    ftpSetLogSink(&recordNote);
    for (const auto& server : servers) {
        SCOPED_TRACE(server.name);
        writeFile(server.root / "small.txt", "after the cancel");
        makeBig(server.root / "big.bin");
        const fs::path uploaded = server.root / "up.bin";
        const fs::path downloads = m_local.path() / server.name;
        fs::create_directory(downloads);
        const fs::path downloaded = downloads / "big.bin";
        g_logins = 0;
        const struct {
            const char* what;
            std::function<int()> transfer;
            std::function<std::uintmax_t()> bytesMoved;
        } transfers[] = {
            {"upload", [&] { return server.login.put(local("big.bin"), "up.bin"); },
             [&] { return sizeOf(uploaded); }},
            {"download", [&] { return server.login.get(downloaded.string(), "big.bin"); },
             [&] {
                 const auto hidden = hiddenFiles(downloads);
                 return hidden.empty() ? 0 : sizeOf(hidden.front());
             }},
        };
        for (const auto& transfer : transfers) {
            SCOPED_TRACE(transfer.what);
            {
                CancelWhenBytesArrive cancel(transfer.bytesMoved);
                EXPECT_NE(transfer.transfer(), 0);
            }
            EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
            ASSERT_EQ(server.login.get(local("small.txt"), "small.txt"), 0)
                << ftpErrorCode() << " " << ftpLastReply();
            EXPECT_EQ(readFile(local("small.txt")), "after the cancel");
        }
        // A listing has no size to check: it is whole when its encrypted data
        // connection ends with close_notify, as both servers end it.
        ASSERT_EQ(server.login.list(local("listing")), 0) << ftpLastReply();
        EXPECT_NE(readFile(local("listing")).find(" small.txt\n"), std::string::npos);
        EXPECT_EQ(g_logins, 1) << "every transfer ran on the first session";
        ftpLogoff();
    }
}

namespace {

int g_plainLoginCalls = 0;
int allowPlainLogin(const FtpPlainLogin&) {
    ++g_plainLoginCalls;
    return FTP_PLAIN_LOGIN_ALLOWED;
}

std::vector<std::string> g_tlsServers;
void recordTlsServer(std::string_view server) {
    g_tlsServers.emplace_back(server);
}

} // namespace

TEST_F(FtpTls, AServerThatSpokeTlsIsNeverTakenPlainLater) {
    ftpSetTlsServerCallback(&recordTlsServer);
    int port = 0;
    {
        FtpTestServer tls(tlsServer(loopbackCertificate()));
        port = tls.port();
        ASSERT_EQ(loginAt(tls, "").quote("NOOP"), 0) << ftpErrorCode();
        EXPECT_EQ(ftpLastCallProtection(), FTP_PROTECTION_TLS);
        ftpLogoff();
    }
    ftpSetTlsServerCallback(nullptr);
    EXPECT_EQ(g_tlsServers, std::vector<std::string>{"127.0.0.1:" + std::to_string(port)});

    // The same host and port, now without TLS: the refusal may be anyone's.
    FtpTestServer::Options options;
    options.port = port;
    FtpTestServer plain(options);
    ftpSetPlainLoginCallback(&allowPlainLogin);
    EXPECT_NE(loginAt(plain, "").quote("NOOP"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ENCRYPTION);
    EXPECT_EQ(ftpEncryptionProblem(), FTP_TLS_DOWNGRADED);
    EXPECT_EQ(g_plainLoginCalls, 0) << "not even asked";
    // ftp:// asks for plain FTP, and gets it.
    EXPECT_EQ(loginAt(plain, "ftp://").quote("NOOP"), 0) << ftpErrorCode();
    ftpSetPlainLoginCallback(nullptr);
}

TEST_F(FtpTls, TheCallbackHearsEveryProblemOfACertificate) {
    // No authority the client knows signed it; besides, it expired and names another host.
    const ScopedEnv noAuthority("SSL_CERT_FILE", local("no-authorities.pem"));
    FtpTestServer server(
        tlsServer(certificates().expiredFor("other.example", "DNS:other.example")));
    ftpSetCertificateCallback(&recordCertificate);
    EXPECT_NE(loginAt(server, "ftpes://").quote("NOOP"), 0);
    EXPECT_EQ(g_callback.calls, 1);
    EXPECT_EQ(g_callback.problem, FTP_TLS_UNTRUSTED);
    EXPECT_EQ(g_callback.problems, ftpProblemBit(FTP_TLS_UNTRUSTED) |
                                       ftpProblemBit(FTP_TLS_EXPIRED) |
                                       ftpProblemBit(FTP_TLS_NAME_MISMATCH));
}

// The names are checked on a connection to loopback that the client takes
// for one to foo.example.com, which no resolver here knows.
TEST_F(FtpTls, OnlyAWholeLeftmostLabelOfACertificateNameIsAWildcard) {
    using namespace ftp::detail;
    const struct {
        const char* altNames;
        std::uint32_t error;
    } cases[] = {
        {"DNS:*.example.com", 0},
        {"DNS:f*.example.com", FTP_ERR_ENCRYPTION},
        {"DNS:*o.example.com", FTP_ERR_ENCRYPTION},
        {"DNS:*.com", FTP_ERR_ENCRYPTION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altNames);
        FtpTestServer server(
            tlsServer(certificates().signedFor("wildcard", c.altNames), Tls::Implicit));
        HostAddress loopback;
        ASSERT_TRUE(parseHostText(server.host(), loopback));
        AbortRegistry registry;
        Socket control;
        ASSERT_EQ(connectToHost(loopback, 10000, &registry, control), 0u);
        HostAddress named = loopback;
        named.host = "foo.example.com";
        const auto tls = TlsClient::create(named);
        ASSERT_NE(tls, nullptr);
        const std::uint32_t error = tls->secureControl(control, 10000);
        EXPECT_EQ(error, c.error);
        setErrorCode(error);
        EXPECT_EQ(ftpEncryptionProblem(), error != 0 ? FTP_TLS_NAME_MISMATCH : 0);
    }
}

namespace {

// The protocol versions a TLS client hello offers: its supported_versions
// extension, else its legacy version. Empty when the bytes are no client hello.
std::vector<int> offeredVersions(const std::string& record) {
    const auto byte = [&](std::size_t at) {
        return at < record.size() ? static_cast<unsigned char>(record[at]) : 0;
    };
    const auto word = [&](std::size_t at) { return byte(at) << 8 | byte(at + 1); };
    // Record header (5), handshake header (4), version (2), random (32).
    if (byte(0) != 0x16 || byte(5) != 0x01) {
        return {};
    }
    std::size_t at = 5 + 4 + 2 + 32;
    at += 1 + byte(at); // session id
    at += 2 + word(at); // cipher suites
    at += 1 + byte(at); // compression methods
    const std::size_t end = at + 2 + word(at);
    for (at += 2; at + 4 <= end && at + 4 <= record.size(); at += 4 + word(at + 2)) {
        if (word(at) == 0x002b) { // supported_versions
            std::vector<int> versions;
            for (std::size_t v = at + 5; v + 1 < at + 5 + byte(at + 4); v += 2) {
                versions.push_back(word(v));
            }
            return versions;
        }
    }
    return {word(9)};
}

// Listens on loopback, takes one connection and keeps its first TLS record.
class FirstRecordListener {
  public:
    FirstRecordListener() : m_fd(listenOnLoopback(1, m_port)) {
        m_record = std::async(std::launch::async, [this] { return readFirstRecord(); });
    }
    ~FirstRecordListener() { ::close(m_fd); }
    int port() const { return m_port; }
    std::string record() { return m_record.get(); }

  private:
    std::string readFirstRecord() const {
        pollfd entry{m_fd, POLLIN, 0};
        if (::poll(&entry, 1, 30000) <= 0) {
            return {};
        }
        const int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        std::string bytes;
        char buffer[4096];
        // The header tells the record's length; then the client is left alone.
        const auto recordLength = [&bytes] {
            return std::size_t{5} +
                   (static_cast<std::size_t>(static_cast<unsigned char>(bytes[3])) << 8 |
                    static_cast<unsigned char>(bytes[4]));
        };
        while (bytes.size() < 5 || bytes.size() < recordLength()) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                break;
            }
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        ::close(client);
        return bytes;
    }

    int m_port = 0; // before m_fd, which sets it
    int m_fd = -1;
    std::future<std::string> m_record;
};

} // namespace

TEST_F(FtpTls, NoProtocolOlderThanTls12IsEverOffered) {
    FirstRecordListener listener;
    const FtpLogin login{"ftps://127.0.0.1:" + std::to_string(listener.port()), "u", "p", ""};
    EXPECT_NE(login.quote("NOOP"), 0);
    const std::vector<int> versions = offeredVersions(listener.record());
    ASSERT_FALSE(versions.empty());
    EXPECT_NE(std::find(versions.begin(), versions.end(), 0x0303), versions.end()) << "TLS 1.2";
    for (const int version : versions) {
        EXPECT_GE(version, 0x0303) << std::hex << version;
    }
}

TEST_F(FtpTls, ADataConnectionThatShowsAnotherCertificateIsRefused) {
    // Valid for the name and signed by the same authority: but not the
    // control connection's, and no session of it is resumed.
    const CertificateFiles other =
        certificates().signedFor("localhost", "DNS:localhost,IP:127.0.0.1");
    FtpTestServer::Options options = tlsServer(loopbackCertificate());
    options.dataCertificate = other.certificate;
    options.dataKey = other.key;
    FtpTestServer server(options);
    writeFile(server.rootDir() / "f", "for the server's own peer only");
    EXPECT_NE(loginAt(server, "ftpes://").get(local("f"), "f"), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ENCRYPTION);
    EXPECT_EQ(ftpEncryptionProblem(), FTP_TLS_DATA_PEER);
    EXPECT_FALSE(fs::exists(local("f")));
}

TEST_F(FtpTls, AServerThatWillNotProtectTheDataConnectionsIsNotUsed) {
    // Either refusal leaves the data connections in the clear: the login
    // fails with that reason and nothing follows the refused command.
    const struct {
        bool refusePbsz;
        bool refuseProtP;
        const char* lastCommand;
    } cases[] = {{true, false, "PBSZ 0"}, {false, true, "PROT P"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastCommand);
        FtpTestServer::Options options = tlsServer(loopbackCertificate());
        options.refusePbsz = c.refusePbsz;
        options.refuseProtP = c.refuseProtP;
        options.transcript = true;
        FtpTestServer server(options);
        writeFile(server.rootDir() / "f", "would cross in the clear");
        EXPECT_NE(loginAt(server, "ftpes://").get(local("f"), "f"), 0);
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_ENCRYPTION);
        EXPECT_EQ(ftpEncryptionProblem(), FTP_TLS_DATA_UNPROTECTED);
        const std::vector<std::string> transcript = server.transcript();
        ASSERT_FALSE(transcript.empty());
        EXPECT_EQ(transcript.back(), c.lastCommand) << "nothing after the refusal";
        EXPECT_FALSE(fs::exists(local("f")));
        ftpLogoff();
    }
}

TEST_F(FtpTls, ADownloadCutShortFailsKeepsTheOldFileAndGoesOnFromWhatArrived) {
    // The server sends 40,000 of 100,000 bytes, closes the data connection
    // bare and answers 226: the size the server told beforehand shows the
    // file is not whole, encrypted or not.
    const std::string bytes = randomBytes(100000, 15);
    for (const Tls tls : {Tls::None, Tls::Explicit}) {
        const std::string name = tls == Tls::None ? "plain" : "TLS";
        SCOPED_TRACE(name);
        FtpTestServer::Options options = tlsServer(loopbackCertificate(), tls);
        options.cutDownloadsAfter = 40000;
        options.transcript = true;
        FtpTestServer server(options);
        const FtpLogin login = loginAt(server, tls == Tls::None ? "ftp://" : "ftpes://");
        writeFile(server.rootDir() / "f.bin", bytes);
        const fs::path directory = m_local.path() / name;
        fs::create_directory(directory);
        const fs::path target = directory / "f.bin";
        writeFile(target, "the user's good file");

        EXPECT_NE(login.get(target.string(), "f.bin"), 0);
        EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
        EXPECT_EQ(ftpLastReply(), "f.bin: 40000 of 100000 bytes arrived");
        EXPECT_EQ(readFile(target), "the user's good file");
        const std::vector<fs::path> kept = hiddenFiles(directory);
        ASSERT_EQ(kept.size(), 2u) << "the partial file and its record";
        EXPECT_TRUE(readFile(kept[0]) == bytes.substr(0, 40000));

        ASSERT_EQ(login.get(target.string(), "f.bin"), 0) << ftpLastReply();
        EXPECT_TRUE(readFile(target) == bytes);
        const std::vector<std::string> commands = server.transcript();
        EXPECT_NE(std::find(commands.begin(), commands.end(), "REST 40000"), commands.end());
        EXPECT_TRUE(hiddenFiles(directory).empty());
        ftpLogoff();
    }
}

TEST_F(FtpTls, AnEncryptedDownloadOfUnknownSizeIsWholeOnlyWithCloseNotify) {
    // An ASCII download asks no size: only the TLS end tells a cut connection
    // from the end of the file.
    FtpTestServer::Options options = tlsServer(loopbackCertificate());
    options.cutDownloadsAfter = 40000;
    FtpTestServer server(options);
    const FtpLogin login = loginAt(server, "ftpes://");
    std::string text;
    for (int line = 0; text.size() < 100000; ++line) {
        text += "line " + std::to_string(line) + "\n";
    }
    writeFile(server.rootDir() / "long.txt", text);
    writeFile(server.rootDir() / "short.txt", text.substr(0, 1000));
    writeFile(local("long.txt"), "the user's good file");

    EXPECT_NE(login.get(local("long.txt"), "long.txt", FTP_TYPE_ASCII), 0);
    EXPECT_EQ(ftpErrorCode(), FTP_ERR_ABORTED);
    EXPECT_NE(ftpLastReply().find("long.txt: the encrypted data connection ended without "
                                  "close_notify"),
              std::string::npos)
        << ftpLastReply();
    EXPECT_EQ(readFile(local("long.txt")), "the user's good file");
    EXPECT_TRUE(hiddenFiles(m_local.path()).empty());
    // A file the server sends whole ends with close_notify, and arrives.
    ASSERT_EQ(login.get(local("short.txt"), "short.txt", FTP_TYPE_ASCII), 0) << ftpLastReply();
    EXPECT_EQ(readFile(local("short.txt")), text.substr(0, 1000));
}
