#include "ftp/tls_client.h"

#include "ftp/error_state.h"
#include "ftp/ftp_library.h"
#include "ftp/tls_stream.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace ftp::detail {
namespace {

std::atomic<FtpCertificateCallback> g_certificateCallback{nullptr};

// What the verification of the control connection's certificate found wrong.
struct VerifyFindings {
    bool untrusted = false;
    bool expired = false;
    bool nameMismatch = false;

    bool any() const { return untrusted || expired || nameMismatch; }
    // The one a user should hear first: a certificate nobody vouches for says
    // nothing about its name or dates.
    int problem() const {
        if (untrusted) {
            return FTP_TLS_UNTRUSTED;
        }
        return expired ? FTP_TLS_EXPIRED : FTP_TLS_NAME_MISMATCH;
    }
    // All of them: the user decides on the whole.
    unsigned problems() const {
        return (untrusted ? ftpProblemBit(FTP_TLS_UNTRUSTED) : 0) |
               (expired ? ftpProblemBit(FTP_TLS_EXPIRED) : 0) |
               (nameMismatch ? ftpProblemBit(FTP_TLS_NAME_MISMATCH) : 0);
    }
};

// Notes every failure and lets the handshake go on: whether the certificate
// is refused is decided afterwards, where the user's trust can be asked.
int noteVerifyFailure(int ok, X509_STORE_CTX* store) {
    if (ok != 0) {
        return 1;
    }
    auto* ssl =
        static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* findings = ssl ? static_cast<VerifyFindings*>(SSL_get_app_data(ssl)) : nullptr;
    if (findings == nullptr) {
        return 1;
    }
    switch (X509_STORE_CTX_get_error(store)) {
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        findings->nameMismatch = true;
        break;
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        findings->expired = true;
        break;
    default:
        findings->untrusted = true;
        break;
    }
    return 1;
}

std::string sha256Of(X509* certificate) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string hexWithColons(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char byte : bytes) {
        if (!text.empty()) {
            text += ':';
        }
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// One line; control characters and non-ASCII bytes come escaped, so that a
// name cannot fake a line of the question.
std::string nameText(const X509_NAME* name) {
    BIO* memory = BIO_new(BIO_s_mem());
    if (memory == nullptr) {
        return {};
    }
    X509_NAME_print_ex(memory, name, 0, XN_FLAG_ONELINE);
    char* data = nullptr;
    const long length = BIO_get_mem_data(memory, &data);
    std::string text(data != nullptr && length > 0 ? std::string(data, length) : std::string());
    BIO_free(memory);
    return text;
}

std::string timeText(const ASN1_TIME* time) {
    std::tm parts{};
    if (time == nullptr || ASN1_TIME_to_tm(time, &parts) != 1) {
        return "?";
    }
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UTC", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min);
    return text;
}

std::uint32_t handshakeError(IoStatus status) {
    if (status == IoStatus::Timeout) {
        return FTP_ERR_TIMEOUT;
    }
    return status == IoStatus::Cancelled ? FTP_ERR_ABORTED : encryptionFailed(FTP_TLS_HANDSHAKE);
}

bool isIpLiteral(const std::string& host) {
    unsigned char address[sizeof(in6_addr)];
    const std::string plain = host.substr(0, host.find('%'));
    return ::inet_pton(AF_INET, plain.c_str(), address) == 1 ||
           ::inet_pton(AF_INET6, plain.c_str(), address) == 1;
}

} // namespace

std::unique_ptr<TlsClient> TlsClient::create(const HostAddress& address) {
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (context == nullptr) {
        ERR_clear_error();
        encryptionFailed(FTP_TLS_HANDSHAKE);
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    SSL_CTX_set_default_verify_paths(context);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, noteVerifyFailure);
    // A stream that ends without close_notify shows as such (see
    // TlsStream::endedWithoutCloseNotify): a download of unknown size must
    // not take a cut connection for the end of the file.
    SSL_CTX_set_options(context, SSL_OP_ENABLE_KTLS);
    SSL_CTX_set_mode(context, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Socket reads of a few records, not one or two system calls per record.
    // Before each record OpenSSL moves what is left in its buffer to the front,
    // so a larger buffer costs more in copies than it saves in calls: at 256 KiB
    // those moves took a sixth of a download's processor time.
    SSL_CTX_set_read_ahead(context, 1);
    SSL_CTX_set_default_read_buffer_len(context, 64 * 1024);
    ERR_clear_error();
    return std::unique_ptr<TlsClient>(new TlsClient(context, address));
}

TlsClient::TlsClient(SSL_CTX* context, const HostAddress& address)
    : m_context(context), m_hostName(address.host), m_server(hostAndPort(address)),
      m_ipLiteral(isIpLiteral(address.host)) {}

TlsClient::~TlsClient() {
    SSL_CTX_free(m_context);
}

SSL* TlsClient::newConnection(int fd) {
    SSL* ssl = SSL_new(m_context);
    if (ssl == nullptr) {
        return nullptr;
    }
    bool ok = SSL_set_fd(ssl, fd) == 1;
    if (m_ipLiteral) {
        const std::string plain = m_hostName.substr(0, m_hostName.find('%'));
        ok = ok && X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), plain.c_str()) == 1;
    } else {
        // "f*.example.com" names no host: only a whole leftmost label may be "*".
        SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        ok = ok && SSL_set_tlsext_host_name(ssl, m_hostName.c_str()) == 1 &&
             SSL_set1_host(ssl, m_hostName.c_str()) == 1;
    }
    if (!ok) {
        SSL_free(ssl);
        return nullptr;
    }
    return ssl;
}

std::uint32_t TlsClient::secureControl(Socket& control, int timeoutMs) {
    SSL* ssl = newConnection(control.fd());
    if (ssl == nullptr) {
        ERR_clear_error();
        return encryptionFailed(FTP_TLS_HANDSHAKE);
    }
    auto stream = std::make_unique<TlsStream>(ssl, control.fd(), control.registry());
    VerifyFindings findings;
    SSL_set_app_data(ssl, &findings);
    const IoStatus status = stream->handshake(timeoutMs);
    SSL_set_app_data(ssl, nullptr);
    if (status != IoStatus::Ok) {
        return handshakeError(status);
    }
    control.attachTls(std::move(stream));
    m_control = ssl;
    X509* certificate = SSL_get0_peer_certificate(ssl);
    if (certificate == nullptr) {
        return encryptionFailed(FTP_TLS_UNTRUSTED);
    }
    m_fingerprint = sha256Of(certificate);
    if (m_fingerprint.empty()) {
        return encryptionFailed(FTP_TLS_HANDSHAKE);
    }
    if (!findings.any()) {
        return 0;
    }
    const FtpCertificateCallback callback = g_certificateCallback.load();
    if (callback == nullptr) {
        return encryptionFailed(findings.problem());
    }
    const std::string subject = nameText(X509_get_subject_name(certificate));
    const std::string issuer = nameText(X509_get_issuer_name(certificate));
    const std::string validFrom = timeText(X509_get0_notBefore(certificate));
    const std::string validUntil = timeText(X509_get0_notAfter(certificate));
    const std::string fingerprint = hexWithColons(m_fingerprint);
    FtpCertificate question;
    question.server = m_server;
    question.subject = subject;
    question.issuer = issuer;
    question.validFrom = validFrom;
    question.validUntil = validUntil;
    question.sha256 = fingerprint;
    question.problem = findings.problem();
    question.problems = findings.problems();
    switch (callback(question)) {
    case FTP_CERTIFICATE_TRUSTED:
    case FTP_CERTIFICATE_TRUSTED_FOR_SESSION:
        return 0;
    case FTP_CERTIFICATE_CHANGED:
        return encryptionFailed(FTP_TLS_CHANGED);
    default:
        return encryptionFailed(findings.problem());
    }
}

std::uint32_t TlsClient::secureData(Socket& data, int timeoutMs) {
    SSL* ssl = newConnection(data.fd());
    if (ssl == nullptr) {
        ERR_clear_error();
        return encryptionFailed(FTP_TLS_HANDSHAKE);
    }
    auto stream = std::make_unique<TlsStream>(ssl, data.fd(), data.registry());
    // The control connection's latest session: under TLS 1.3 the one of the
    // last ticket the server sent, which the replies since the handshake have
    // read. The data connection gets a copy of it: OpenSSL marks the session a
    // connection resumed as never to be resumed again when that connection is
    // freed without a TLS shutdown (a cancelled transfer ends with a reset) or
    // fails, and with the control connection's own session every later data
    // connection would need a fresh handshake, which servers that check
    // resumption refuse.
    if (SSL_SESSION* session = m_control ? SSL_get1_session(m_control) : nullptr) {
        SSL_SESSION* copy = SSL_SESSION_dup(session);
        SSL_SESSION_free(session);
        if (copy != nullptr) {
            SSL_set_session(ssl, copy);
            SSL_SESSION_free(copy);
        }
    }
    const IoStatus status = stream->handshake(timeoutMs);
    if (status != IoStatus::Ok) {
        return handshakeError(status);
    }
    if (SSL_session_reused(ssl) != 1) {
        // A fresh handshake: the peer must be the server the control
        // connection checked, not whoever reached the port first.
        X509* certificate = SSL_get0_peer_certificate(ssl);
        if (certificate == nullptr || sha256Of(certificate) != m_fingerprint) {
            return encryptionFailed(FTP_TLS_DATA_PEER);
        }
    }
    data.attachTls(std::move(stream));
    return 0;
}

std::string TlsClient::description() const {
    if (m_control == nullptr) {
        return {};
    }
    return std::string(SSL_get_version(m_control)) + " " +
           SSL_CIPHER_get_name(SSL_get_current_cipher(m_control));
}

} // namespace ftp::detail

int ftpSetCertificateCallback(FtpCertificateCallback callback) {
    ftp::detail::g_certificateCallback.store(callback);
    return 0;
}
