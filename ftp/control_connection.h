#pragma once
// One logged-in control connection: the send step and the reply step of every
// command, the protection the host text asks for, the login, the transfer
// type and the passive data connection.

#include "ftp/connection_count.h"
#include "ftp/ftp_library.h"
#include "ftp/host_address.h"
#include "ftp/reply_reader.h"
#include "ftp/server_features.h"
#include "ftp/socket.h"
#include "ftp/tls_client.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace ftp::detail {

struct Login {
    std::string host;
    std::string userId;
    std::string password;
    std::string account;

    auto operator<=>(const Login&) const = default;
};

// Most 1xx replies taken before the final one; a server that sends more is
// talking nonsense.
inline constexpr int maxPreliminaryReplies = 8;

// True when text can be sent inside one command line (no CR, LF or NUL).
bool isSafeCommandText(std::string_view text);

// The error code for a 4xx/5xx answer to an ordinary command.
std::uint32_t refusalOf(const Reply& reply);

// True for a login refusal (530) whose text says the server is out of
// connections rather than that the login is wrong.
bool saysTooManyConnections(std::string_view text);

class ControlConnection {
  public:
    ControlConnection(AbortRegistry& registry, const Timeouts& timeouts);

    // Connects, reads the greeting, sets up TLS as the host text's scheme
    // asks and logs in. Returns 0 or an error code. The login (its session's)
    // outlives the connection: the log masks its secrets.
    std::uint32_t open(const Login& login);
    // What the server's FEAT answer offered, asked once right after the login.
    const ServerFeatures& features() const { return m_features; }
    // FTP_PROTECTION_TLS, FTP_PROTECTION_PLAIN or FTP_PROTECTION_TLS_REFUSED.
    int protection() const { return m_protection; }
    // Counts this connection among the open ones of its login while it lives.
    void countIn(OpenConnectionCount openOfLogin) { m_counted.countIn(std::move(openOfLogin)); }

    // Send step: "verb" or "verb argument". Text with CR, LF or NUL is refused
    // with FTP_ERR_NOT_SENT and nothing is sent.
    std::uint32_t send(std::string_view verb, std::string_view argument = {});
    // Reply step: 0 with the reply, or the error code of a broken reply.
    std::uint32_t receive(Reply& reply);
    std::uint32_t receive(Reply& reply, int timeoutMs);
    // Both steps.
    std::uint32_t command(std::string_view verb, std::string_view argument, Reply& reply);
    // Both steps, for a question whose refusal with expectedCode is an answer
    // (SIZE's 550 "no such file"): that reply is logged as an ordinary line.
    std::uint32_t ask(std::string_view verb, std::string_view argument, Reply& reply,
                      int expectedCode);
    // Sends several command lines in one piece, without waiting for replies
    // in between (each "verb" or "verb argument", refused as send() refuses).
    struct Line {
        std::string_view verb;
        std::string_view argument;
    };
    std::uint32_t sendTogether(std::initializer_list<Line> lines);

    // Sends TYPE A or TYPE I unless the connection is in that type already.
    std::uint32_t setType(int transferType);
    // A connection whose type the caller may have changed (raw commands).
    void forgetType() { m_type = 0; }

    // EPSV, else PASV; connects to the control connection's peer.
    std::uint32_t openData(Socket& data);
    // The command that asks for a passive port: EPSV, or PASV once the server
    // did not know EPSV.
    std::string_view passiveVerb() const { return m_noEpsv ? "PASV" : "EPSV"; }
    // What the answer to passiveVerb() says: 0 with the port; 0 with port 0
    // when the server does not know EPSV (PASV from now on); or an error.
    std::uint32_t takePassiveReply(const Reply& reply, std::uint16_t& port);
    // Connects data to the control connection's peer at port.
    std::uint32_t connectData(std::uint16_t port, Socket& data);
    // True once passiveVerb() has brought a port on this connection: the
    // transfer command may follow it before the answer is back.
    bool passiveWorks() const { return m_passiveWorks; }
    // On a TLS session: the data connection's handshake, once the server has
    // accepted the transfer command (servers start it only then). Else nothing.
    std::uint32_t secureData(Socket& data);

    // True when the server has spoken or closed while nobody asked (an idle
    // connection that got 421 or end of stream): it is unusable.
    bool closedWhileIdle();
    // Sends QUIT and waits at most timeoutMs for the answer or the close.
    void quit(int timeoutMs);

    const Timeouts& timeouts() const { return m_timeouts; }
    // Replies received since open(); zero means the server never answered
    // anything on this use of the connection.
    int repliesSinceMark() const { return m_replies - m_mark; }
    int firstCodeSinceMark() const { return m_firstCode; }
    void mark() {
        m_mark = m_replies;
        m_firstCode = 0;
    }

  private:
    std::uint32_t readGreeting();
    // AUTH TLS and the handshake; a bare host whose server refuses stays plain.
    std::uint32_t negotiateTls(const HostAddress& address);
    std::uint32_t startTls(const HostAddress& address);
    std::uint32_t protectData();
    std::uint32_t logIn(const Login& login);
    // FEAT, and the options its answer makes worth setting (UTF-8 names, the
    // listing facts); a server that knows none of them is used as it is.
    std::uint32_t askFeatures();
    // receive(), where the refusal expectedCode (anyRefusal: every refusal)
    // is no failure, logged as an ordinary line.
    static constexpr int anyRefusal = -1;
    static constexpr int noRefusal = 0;
    std::uint32_t receive(Reply& reply, int timeoutMs, int expectedCode);
    void logReply(const Reply& reply, int expectedCode) const;

    AbortRegistry& m_registry;
    Timeouts m_timeouts;
    std::string m_host;             // as the log names it
    const Login* m_login = nullptr; // its secrets are masked in the log
    Socket m_socket;
    ReplyReader m_reader{m_socket};
    std::unique_ptr<TlsClient> m_tls;
    int m_protection = FTP_PROTECTION_PLAIN;
    ServerFeatures m_features;
    sockaddr_storage m_peer{};
    socklen_t m_peerLength = 0;
    bool m_noEpsv = false;
    bool m_passiveWorks = false;
    char m_type = 0;
    int m_replies = 0;
    int m_mark = 0;
    int m_firstCode = 0;
    CountedConnection m_counted;
};

// Parses the port of an EPSV answer "(|||port|)"; 0 when it has none.
std::uint16_t parseEpsvPort(std::string_view text);
// Parses the port of a PASV answer "h1,h2,h3,h4,p1,p2"; 0 when the numbers are
// missing or out of range. The address part is checked but never used.
std::uint16_t parsePasvPort(std::string_view text);
// The name in a STOU answer "FILE: name", or empty.
std::string parseUniqueName(std::string_view text);
// The directory of a PWD answer ("/a ""quoted"" dir"), or empty.
std::string parsePwdPath(std::string_view text);

} // namespace ftp::detail
