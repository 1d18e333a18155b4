#pragma once
// The TLS side of one control connection and of its data connections: the
// client context, the handshakes, the check of the server's certificate (or
// the user's trust in it, through the certificate callback) and the reuse of
// the control connection's session on every data connection.

#include "ftp/host_address.h"
#include "ftp/socket.h"

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ftp::detail {

class TlsClient {
  public:
    // For the server the host text named; nullptr (with the problem noted)
    // when OpenSSL cannot make a client context.
    static std::unique_ptr<TlsClient> create(const HostAddress& address);
    ~TlsClient();
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    // Makes the control socket a TLS socket: the handshake within timeoutMs,
    // then the certificate must be verified or trusted. Returns 0 or an
    // error code (FTP_ERR_ENCRYPTION with its problem noted).
    std::uint32_t secureControl(Socket& control, int timeoutMs);
    // Makes a data socket a TLS socket that resumes the control connection's
    // session. A server that does not resume must show the same certificate.
    std::uint32_t secureData(Socket& data, int timeoutMs);
    // The control connection's protocol and cipher ("TLSv1.3 TLS_AES_...").
    std::string description() const;

  private:
    explicit TlsClient(SSL_CTX* context, const HostAddress& address);
    SSL* newConnection(int fd);
    std::uint32_t checkCertificate(SSL* ssl);

    SSL_CTX* m_context;
    std::string m_hostName; // what the certificate must name
    std::string m_server;   // "host:port" for the trust question
    bool m_ipLiteral = false;
    SSL* m_control = nullptr; // owned by the control socket's stream
    std::string m_fingerprint;
};

} // namespace ftp::detail
