#pragma once
// Splits the host text users type into a host name and a port:
// "host", "host:port", "[IPv6]:port", "[IPv6]", or a bare IPv6 literal.

#include <string>
#include <string_view>

namespace ftp::detail {

struct HostAddress {
    std::string host;
    std::string port; // decimal, 1 to 65535
};

// Returns false for text that is no host: empty, a bad port, an unclosed '['.
// Surrounding blanks are ignored; the port defaults to 21.
bool parseHostText(std::string_view text, HostAddress& out);

} // namespace ftp::detail
