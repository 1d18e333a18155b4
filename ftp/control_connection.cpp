/*
 * Runs one FTP control connection: open() connects, records the peer, starts implicit TLS or
 * negotiates AUTH TLS around the greeting, logs in, asks PBSZ/PROT on TLS sessions and reads FEAT.
 * Every command passes through send() or sendTogether() and a receive() overload, which counts
 * replies since mark() and logs them with the login's password and account masked, so the Login
 * given to open() must outlive the connection. Passive data connections ask EPSV until the server
 * rejects it, then PASV, and always connect to the recorded control peer. Free functions pull the
 * port, name and path out of reply text.
 */
#include "ftp/control_connection.h"

#include "ftp/error_state.h"
#include "ftp/ftp_library.h"
#include "ftp/log_sink.h"
#include "ftp/plain_login.h"

#include <algorithm>
#include <cctype>

namespace ftp::detail {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a decimal number of at most 5 digits at text[pos]; -1 if none.
long readNumber(std::string_view text, std::size_t& pos) {
    // Reads at most five digits, and a sixth digit right after them makes the number invalid.
    // Example: "6446|" gives 6446 with pos on '|', while "123456" gives -1, not 12345; pos stays
    // advanced even then.
    const std::size_t start = pos;
    long value = 0;
    while (pos < text.size() && isDigit(text[pos]) && pos - start < 5) {
        value = value * 10 + (text[pos++] - '0');
    }
    if (pos == start || (pos < text.size() && isDigit(text[pos]))) {
        return -1;
    }
    return value;
}

} // namespace

// The view is built with length 3 so the NUL belongs to the search set; a bare "\r\n\0" literal
// would end at its NUL and search only CR and LF.
bool isSafeCommandText(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// 421 is the server closing the control connection, so it maps to FTP_ERR_CLOSED; every other code
// maps to FTP_ERR_REFUSED.
std::uint32_t refusalOf(const Reply& reply) {
    return reply.code == 421 ? FTP_ERR_CLOSED : FTP_ERR_REFUSED;
}

// Lowercases a copy so matching ignores case, then looks for any of four phrases anywhere in the
// text: "530 Maximum 10 users" counts, "530 Login incorrect" does not.
bool saysTooManyConnections(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const std::string_view sign : {"too many", "maximum", "limit", "no more"}) {
        if (lower.find(sign) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Finds the first '(' and expects three equal non-digit delimiters, the port, then the delimiter
// again: "(|||6446|)" gives 6446. The size check keeps open+1 to open+4 inside the text; a digit
// delimiter could not be told apart from the port's digits.
std::uint16_t parseEpsvPort(std::string_view text) {
    const auto open = text.find('(');
    if (open == std::string_view::npos || open + 4 >= text.size()) {
        return 0;
    }
    const char delimiter = text[open + 1];
    if (isDigit(delimiter) || text[open + 2] != delimiter || text[open + 3] != delimiter) {
        return 0;
    }
    std::size_t pos = open + 4;
    const long port = readNumber(text, pos);
    // readNumber allows up to 99999, so this range check is what limits the port to 1..65535; a
    // missing closing delimiter, as in "(|||6446)", also gives 0.
    if (port < 1 || port > 65535 || pos >= text.size() || text[pos] != delimiter) {
        return 0;
    }
    return static_cast<std::uint16_t>(port);
}

// Skips text up to the first digit, then reads six comma-separated numbers of 0..255 each.
// Example: "Entering Passive Mode (192,168,1,2,19,136)" gives 19 * 256 + 136 = 5000.
std::uint16_t parsePasvPort(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && !isDigit(text[pos])) {
        ++pos;
    }
    long numbers[6];
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != ',') {
                return 0;
            }
            ++pos;
        }
        numbers[i] = readNumber(text, pos);
        if (numbers[i] < 0 || numbers[i] > 255) {
            return 0;
        }
    }
    const long port = numbers[4] * 256 + numbers[5];
    return port == 0 ? 0 : static_cast<std::uint16_t>(port);
}

// Searches a lowercased copy for "file:" and slices the original text at the same offset, which
// lines up because tolower maps each byte to one byte, so the name keeps its case. Example: "FILE:
// Upload.1 " gives "Upload.1", with outer spaces and everything from the first newline on dropped.
std::string parseUniqueName(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto at = lower.find("file:");
    if (at == std::string::npos) {
        return {};
    }
    std::string_view name = text.substr(at + 5);
    while (!name.empty() && name.front() == ' ') {
        name.remove_prefix(1);
    }
    const auto lineEnd = name.find('\n');
    if (lineEnd != std::string_view::npos) {
        name = name.substr(0, lineEnd);
    }
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    return std::string(name);
}

// Takes the text after the first double quote up to the next lone quote, a doubled quote inside
// standing for one: "/a ""b"" c" is current gives /a "b" c.
std::string parsePwdPath(std::string_view text) {
    const auto open = text.find('"');
    if (open == std::string_view::npos) {
        return {};
    }
    std::string path;
    for (std::size_t pos = open + 1; pos < text.size(); ++pos) {
        if (text[pos] != '"') {
            path += text[pos];
        } else if (pos + 1 < text.size() && text[pos + 1] == '"') {
            path += '"';
            ++pos;
        } else {
            return path;
        }
    }
    return {}; // no closing quote
}

// The registry is held by reference and must outlive the connection; the timeouts are copied into
// a member.
ControlConnection::ControlConnection(AbortRegistry& registry, const Timeouts& timeouts)
    : m_registry(registry), m_timeouts(timeouts) {}

// Stores the host and the login pointer before anything is sent, so every reply logged from here
// on is masked. The first nonzero code ends open(), and the order is fixed: implicit TLS before
// the greeting, AUTH TLS after it, PBSZ/PROT after the login, FEAT last.
std::uint32_t ControlConnection::open(const Login& login) {
    m_host = login.host;
    m_login = &login;
    // Checked before connecting: a user id, password or account containing CR, LF or NUL is
    // reported as FTP_ERR_LOGIN with no connection made, not as FTP_ERR_NOT_SENT halfway through
    // the login.
    if (!isSafeCommandText(login.userId) || !isSafeCommandText(login.password) ||
        !isSafeCommandText(login.account)) {
        return FTP_ERR_LOGIN;
    }
    HostAddress address;
    if (!parseHostText(login.host, address)) {
        return FTP_ERR_HOST_NOT_FOUND;
    }
    if (const std::uint32_t error =
            connectToHost(address, m_timeouts.connectMs, &m_registry, m_socket)) {
        return error;
    }
    // Kept because connectData() connects every data connection to this address, whatever address
    // a PASV reply names.
    if (!m_socket.peerAddress(m_peer, m_peerLength)) {
        return FTP_ERR_SOCKET;
    }
    // An implicit host speaks TLS from the first byte, so the handshake comes before the greeting.
    if (address.scheme == HostScheme::Implicit) {
        if (const std::uint32_t error = startTls(address)) {
            return error;
        }
    }
    if (const std::uint32_t error = readGreeting()) {
        return error;
    }
    // Explicit and bare hosts read the greeting in the clear and then ask AUTH TLS; only a bare
    // host may go on unencrypted.
    if (address.scheme == HostScheme::Explicit || address.scheme == HostScheme::Bare) {
        if (const std::uint32_t error = negotiateTls(address)) {
            return error;
        }
    }
    if (const std::uint32_t error = logIn(login)) {
        return error;
    }
    // m_tls is set only by a successful startTls(), so a plain or TLS-refused session never sends
    // PBSZ or PROT.
    if (m_tls) {
        if (const std::uint32_t error = protectData()) {
            return error;
        }
    }
    return askFeatures();
}

// FEAT and both OPTS are asked with anyRefusal, so their refusals are logged as ordinary lines;
// only errors of the send or reply step and a 421 to FEAT end open() here.
std::uint32_t ControlConnection::askFeatures() {
    Reply reply;
    if (const std::uint32_t error = ask("FEAT", {}, reply, anyRefusal)) {
        return error;
    }
    if (reply.code == 421) {
        return FTP_ERR_CLOSED;
    }
    if (reply.code != 211) {
        forgetRefusal(); // a server without FEAT: no failure of the call that opened it
        return 0;
    }
    m_features = parseFeatures(reply.text);
    // Both options only change how the server speaks: a refusal leaves it as
    // it was, which the listing parser reads all the same.
    if (m_features.utf8) {
        if (const std::uint32_t error = ask("OPTS", "UTF8 ON", reply, anyRefusal)) {
            return error;
        }
    }
    if (const std::string facts = wantedMlstFacts(m_features); !facts.empty()) {
        if (const std::uint32_t error = ask("OPTS", "MLST " + facts, reply, anyRefusal)) {
            return error;
        }
        // unixModeSent turns true only when OPTS MLST got a 2xx; a refusal leaves it false.
        m_features.unixModeSent = reply.kind() == 2;
    }
    // As with a missing FEAT, refused OPTS lines do not count as a failure of open().
    forgetRefusal();
    return 0;
}

std::uint32_t ControlConnection::negotiateTls(const HostAddress& address) {
    Reply reply;
    if (const std::uint32_t error = send("AUTH", "TLS")) {
        return error;
    }
    // A server without TLS refuses AUTH as a matter of course: an ordinary
    // line of the log, and its words ("530 Please login") are no reason to show.
    if (const std::uint32_t error = receive(reply, m_timeouts.replyMs, anyRefusal)) {
        return error;
    }
    if (reply.code == 421) {
        return FTP_ERR_CLOSED;
    }
    // Any code other than 234, a refusal or an unexpected success alike, means TLS was not
    // started.
    if (reply.code != 234) {
        forgetRefusal();
        if (address.scheme == HostScheme::Explicit) {
            return encryptionFailed(FTP_TLS_NOT_OFFERED);
        }
        // Before the user id and the password go out in the clear.
        if (const std::uint32_t error =
                allowPlainLogin(hostAndPort(address), !m_login->password.empty())) {
            return error;
        }
        // m_tls stays null, so protectData() is skipped and secureData() does nothing on this
        // session.
        m_protection = FTP_PROTECTION_TLS_REFUSED;
        logLine(FtpLogKind::Note, m_host,
                "The server offers no TLS: this session is not encrypted");
        return 0;
    }
    // Bytes behind the 234 were sent before the handshake, in the clear: if
    // they were taken as replies later, anyone on the path could write them.
    if (m_reader.hasBuffered()) {
        return FTP_ERR_REPLY;
    }
    return startTls(address);
}

// Used for implicit hosts before the greeting and after a 234 to AUTH TLS; m_protection becomes
// FTP_PROTECTION_TLS only once the control handshake has succeeded.
std::uint32_t ControlConnection::startTls(const HostAddress& address) {
    m_tls = TlsClient::create(address);
    if (!m_tls) {
        return FTP_ERR_ENCRYPTION;
    }
    if (const std::uint32_t error = m_tls->secureControl(m_socket, m_timeouts.connectMs)) {
        return error;
    }
    noteTlsServer(hostAndPort(address));
    m_protection = FTP_PROTECTION_TLS;
    if (logging()) {
        logLine(FtpLogKind::Note, m_host, "Encrypted: " + m_tls->description());
    }
    return 0;
}

// Every data connection is protected, or the session is not used at all.
std::uint32_t ControlConnection::protectData() {
    Reply reply;
    if (const std::uint32_t error = command("PBSZ", "0", reply)) {
        return error;
    }
    // PROT goes out only after a 2xx to PBSZ, so the reply judged below is PROT's, or PBSZ's
    // refusal. Example: PBSZ answered 502 sends no PROT and ends in FTP_TLS_DATA_UNPROTECTED; a
    // 421 to either gives FTP_ERR_CLOSED.
    if (reply.kind() == 2) {
        if (const std::uint32_t error = command("PROT", "P", reply)) {
            return error;
        }
    }
    if (reply.code == 421) {
        return FTP_ERR_CLOSED;
    }
    return reply.kind() == 2 ? 0 : encryptionFailed(FTP_TLS_DATA_UNPROTECTED);
}

std::uint32_t ControlConnection::readGreeting() {
    Reply reply;
    int preliminary = 0;
    // The counter rises before each read: up to seven 1xx replies may precede the final one, and
    // an eighth 1xx in a row makes the next pass return FTP_ERR_REPLY.
    do {
        if (++preliminary > maxPreliminaryReplies) {
            return FTP_ERR_REPLY;
        }
        if (const std::uint32_t error = receive(reply)) {
            return error;
        }
    } while (reply.kind() == 1); // 120: ready in a moment
    if (reply.code == 421) {
        return FTP_ERR_TOO_MANY_CONNECTIONS; // a server says so instead of greeting one more
    }
    if (reply.kind() == 2) {
        return 0;
    }
    // Other 4xx and 5xx greetings count as a refused connection; a 3xx or any other code is
    // FTP_ERR_REPLY.
    return reply.kind() >= 4 ? FTP_ERR_CONNECT : FTP_ERR_REPLY;
}

std::uint32_t ControlConnection::logIn(const Login& login) {
    Reply reply;
    // Any reply but 331 skips PASS, so a 230 to USER logs in without a password.
    if (const std::uint32_t error = command("USER", login.userId, reply)) {
        return error;
    }
    if (reply.code == 331) {
        if (const std::uint32_t error = command("PASS", login.password, reply)) {
            return error;
        }
    }
    // Checked after USER or PASS alike and before the 332 and 2xx cases, so an out-of-connections
    // refusal is not reported as a wrong login.
    if (reply.code == 421 || (reply.code == 530 && saysTooManyConnections(reply.text))) {
        return FTP_ERR_TOO_MANY_CONNECTIONS;
    }
    // 332 asks for an account, after USER or after PASS; with none configured the login fails
    // rather than sending an empty ACCT.
    if (reply.code == 332) {
        if (login.account.empty()) {
            return FTP_ERR_LOGIN;
        }
        if (const std::uint32_t error = command("ACCT", login.account, reply)) {
            return error;
        }
        return reply.kind() == 2 ? 0 : (reply.code == 421 ? FTP_ERR_CLOSED : FTP_ERR_LOGIN);
    }
    if (reply.kind() != 2) {
        return FTP_ERR_LOGIN;
    }
    if (login.account.empty()) {
        return 0;
    }
    // An account given although the server did not ask: a server without
    // accounts may not know ACCT at all, which is no reason to refuse the login.
    if (const std::uint32_t error = command("ACCT", login.account, reply)) {
        return error;
    }
    if (reply.code == 421) {
        return FTP_ERR_CLOSED;
    }
    // 500, 502, 503 and 504 say the server does not know or take ACCT here; the login itself
    // already succeeded, so these pass.
    if (reply.kind() == 2 || reply.code == 500 || reply.code == 502 || reply.code == 503 ||
        reply.code == 504) {
        return 0;
    }
    return FTP_ERR_LOGIN;
}

std::uint32_t ControlConnection::send(std::string_view verb, std::string_view argument) {
    return sendTogether({{verb, argument}});
}

std::uint32_t ControlConnection::sendTogether(std::initializer_list<Line> lines) {
    // Every line is checked before any byte is built, so one bad line means nothing at all is
    // sent.
    for (const Line& line : lines) {
        if (!isSafeCommandText(line.verb) || !isSafeCommandText(line.argument) ||
            line.verb.empty()) {
            return FTP_ERR_NOT_SENT;
        }
    }
    std::string bytes;
    for (const Line& line : lines) {
        const std::size_t start = bytes.size();
        bytes += line.verb;
        if (!line.argument.empty()) {
            bytes += ' ';
            bytes += line.argument;
        }
        // Each command is logged through loggedCommand() before its CRLF is appended, one log line
        // per command.
        if (logging()) {
            logLine(FtpLogKind::Command, m_host, loggedCommand(bytes.substr(start)));
        }
        bytes += "\r\n";
    }
    // All lines go out in one sendAll() bounded by the reply timeout; IoStatus::Error, and any
    // status not named, falls out of the switch to FTP_ERR_SOCKET.
    switch (m_socket.sendAll(bytes.data(), bytes.size(), m_timeouts.replyMs)) {
    case IoStatus::Ok:
        return 0;
    case IoStatus::Timeout:
        return FTP_ERR_TIMEOUT;
    case IoStatus::Closed:
    case IoStatus::Reset:
        return FTP_ERR_CLOSED;
    case IoStatus::Cancelled:
        return FTP_ERR_ABORTED;
    case IoStatus::Error:
        break;
    }
    return FTP_ERR_SOCKET;
}

std::uint32_t ControlConnection::receive(Reply& reply) {
    return receive(reply, m_timeouts.replyMs);
}

std::uint32_t ControlConnection::receive(Reply& reply, int timeoutMs) {
    return receive(reply, timeoutMs, noRefusal);
}

// Only a successfully read reply is noted, counted and logged. m_firstCode keeps the code of the
// first reply after mark(): with m_mark 5, the reply that raises m_replies from 5 to 6 sets it and
// later ones leave it.
std::uint32_t ControlConnection::receive(Reply& reply, int timeoutMs, int expectedCode) {
    const std::uint32_t error = errorOf(m_reader.read(reply, timeoutMs));
    if (error == 0) {
        noteReply(reply.code, reply.text);
        if (m_replies == m_mark) {
            m_firstCode = reply.code;
        }
        ++m_replies;
        if (logging()) {
            logReply(reply, expectedCode);
        }
    }
    return error;
}

void ControlConnection::logReply(const Reply& reply, int expectedCode) const {
    // A 4xx/5xx is logged as a failure only when it is not the expected refusal; anyRefusal makes
    // every refusal an ordinary line.
    const bool expected = expectedCode == anyRefusal || reply.code == expectedCode;
    const FtpLogKind kind =
        reply.kind() >= 4 && !expected ? FtpLogKind::FailureReply : FtpLogKind::Reply;
    // The first line with its code, the lines of a multi-line reply below it.
    std::string_view rest = reply.text;
    std::string line = std::to_string(reply.code) + ' ';
    // Each line of the reply text gets its own log entry, the first after the code, the rest
    // indented four spaces: code 211 with text "a\nb" logs "211 a" and "    b". Secrets are masked
    // per line, and only once open() has set m_login.
    for (;;) {
        const std::size_t end = rest.find('\n');
        line += rest.substr(0, end);
        if (m_login != nullptr) {
            maskSecret(line, m_login->password);
            maskSecret(line, m_login->account);
        }
        logLine(kind, m_host, line);
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
        line = "    ";
    }
}

std::uint32_t ControlConnection::command(std::string_view verb, std::string_view argument,
                                         Reply& reply) {
    if (const std::uint32_t error = send(verb, argument)) {
        return error;
    }
    return receive(reply);
}

std::uint32_t ControlConnection::ask(std::string_view verb, std::string_view argument, Reply& reply,
                                     int expectedCode) {
    if (const std::uint32_t error = send(verb, argument)) {
        return error;
    }
    return receive(reply, m_timeouts.replyMs, expectedCode);
}

std::uint32_t ControlConnection::setType(int transferType) {
    // Any type other than FTP_TYPE_ASCII is sent as I.
    const char wanted = transferType == FTP_TYPE_ASCII ? 'A' : 'I';
    // m_type is 0 after construction and after forgetType(), which equals neither 'A' nor 'I', so
    // the next call always sends TYPE.
    if (m_type == wanted) {
        return 0;
    }
    Reply reply;
    if (const std::uint32_t error = command("TYPE", std::string_view(&wanted, 1), reply)) {
        return error;
    }
    if (reply.kind() != 2) {
        return refusalOf(reply);
    }
    // Recorded only after a 2xx, so a refused TYPE is asked again next time.
    m_type = wanted;
    return 0;
}

// In EPSV mode, codes 500 to 522 switch the connection to PASV for good and return 0 with port 0,
// so openData() asks again. A 227 answered to EPSV is not parsed: the port stays 0 and
// FTP_ERR_REPLY results. Codes other than 227 and 229, such as 425, give FTP_ERR_DATA_CONNECTION.
std::uint32_t ControlConnection::takePassiveReply(const Reply& reply, std::uint16_t& port) {
    port = 0;
    if (reply.code == 421) {
        return FTP_ERR_CLOSED;
    }
    if (!m_noEpsv) {
        if (reply.code >= 500 && reply.code <= 522) {
            m_noEpsv = true; // not understood, not implemented or wrong family
            m_passiveWorks = false;
            return 0;
        }
        port = reply.code == 229 ? parseEpsvPort(reply.text) : 0;
    } else {
        port = reply.code == 227 ? parsePasvPort(reply.text) : 0;
    }
    if (reply.code != 229 && reply.code != 227) {
        return FTP_ERR_DATA_CONNECTION;
    }
    if (port == 0) {
        return FTP_ERR_REPLY;
    }
    m_passiveWorks = true;
    return 0;
}

std::uint32_t ControlConnection::openData(Socket& data) {
    std::uint16_t port = 0;
    // EPSV first; PASV when the server does not know it.
    for (int attempt = 0; attempt < 2 && port == 0; ++attempt) {
        Reply reply;
        // A second pass happens only after EPSV was rejected: in PASV mode takePassiveReply()
        // returns an error whenever the port is 0.
        if (const std::uint32_t error = command(passiveVerb(), {}, reply)) {
            return error;
        }
        if (const std::uint32_t error = takePassiveReply(reply, port)) {
            return error;
        }
    }
    return port != 0 ? connectData(port, data) : FTP_ERR_DATA_CONNECTION;
}

std::uint32_t ControlConnection::connectData(std::uint16_t port, Socket& data) {
    // Always the control peer: a server must not steer our connections elsewhere.
    const std::uint32_t error =
        connectToAddress(m_peer, m_peerLength, port, m_timeouts.connectMs, &m_registry, data);
    // A timeout keeps its own code; every other connect failure is reported as
    // FTP_ERR_DATA_CONNECTION.
    if (error == 0 || error == FTP_ERR_TIMEOUT) {
        return error;
    }
    return FTP_ERR_DATA_CONNECTION;
}

std::uint32_t ControlConnection::secureData(Socket& data) {
    return m_tls ? m_tls->secureData(data, m_timeouts.connectMs) : 0;
}

bool ControlConnection::closedWhileIdle() {
    // With no command outstanding, any buffered or readable byte can only be unsolicited, so it
    // marks the connection unusable just as an invalid socket does.
    return !m_socket.valid() || m_reader.hasBuffered() || m_socket.readableNow();
}

void ControlConnection::quit(int timeoutMs) {
    if (!m_socket.valid()) {
        return;
    }
    // The answer is awaited only if QUIT went out, and its content is ignored; the socket is
    // closed either way.
    if (send("QUIT") == 0) {
        Reply reply;
        receive(reply, timeoutMs);
    }
    m_socket.close();
}

} // namespace ftp::detail
