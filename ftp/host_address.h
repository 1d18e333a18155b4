#pragma once
// Splits the host text users type into a scheme, a host name and a port:
// "host", "host:port", "[IPv6]:port", "[IPv6]", or a bare IPv6 literal, each
// optionally behind "ftp://", "ftpes://", "ftps://" or "sftp://". This is the one place
// that reads the scheme of a host text.

#include <string>
#include <string_view>

namespace ftp::detail {

enum class HostScheme {
    Bare,     // no scheme: TLS when the server offers it, else plain FTP
    Plain,    // ftp://   plain FTP, as asked
    Explicit, // ftpes:// AUTH TLS on the control connection, refused without it
    Implicit, // ftps://  TLS from the first byte, port 990 by default
    Sftp,     // sftp://  SFTP over SSH, port 22 by default
};

struct HostAddress {
    HostScheme scheme = HostScheme::Bare;
    std::string host;
    std::string port; // decimal, 1 to 65535
};

// Returns false for text that is no host: empty, an unknown scheme, a bad
// port, an unclosed '[', a path after the host. Surrounding blanks are
// ignored; the scheme's letters may be of either case; the port defaults to
// 990 for ftps://, 22 for sftp:// and 21 otherwise.
bool parseHostText(std::string_view text, HostAddress& out);

// "host:port", or "[v6]:port" for an IPv6 literal: how a server is named
// where the scheme does not matter (a trusted certificate belongs to a host
// and port, whichever way the session was asked for).
std::string hostAndPort(const HostAddress& address);

// True when the host text asks for an SFTP session.
bool isSftpHostText(std::string_view text);

} // namespace ftp::detail
