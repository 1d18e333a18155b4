/*
 * Splits a typed host text into scheme, host and port, and prints a parsed address back as
 * "host:port". Blanks and tabs are trimmed first, then takeScheme strips a known scheme, which
 * sets the default port. The rest is split by its form: a bracketed host, two or more colons (a
 * bare IPv6 literal) or a single colon. The host may not be empty or hold a blank, a control byte
 * or '/', and the port must pass validPort.
 */
#include "ftp/host_address.h"

#include <algorithm>
#include <cctype>

namespace ftp::detail {
namespace {

bool validPort(std::string_view port) {
    // At most five digits keeps stol in range, so "00021" passes as 21 while "0", "65536" and an
    // empty port such as "host:" fail.
    if (port.empty() || port.size() > 5) {
        return false;
    }
    if (!std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const long value = std::stol(std::string(port));
    return value >= 1 && value <= 65535;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Takes a known "scheme://" off the front of text.
bool takeScheme(std::string_view& text, HostScheme& scheme) {
    // Without "://" the whole text is the host; an unknown name before "://" fails the parse
    // instead of becoming part of the host.
    const auto separator = text.find("://");
    if (separator == std::string_view::npos) {
        scheme = HostScheme::Bare;
        return true;
    }
    std::string name(text.substr(0, separator));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (name == "ftp") {
        scheme = HostScheme::Plain;
    } else if (name == "ftpes") {
        scheme = HostScheme::Explicit;
    } else if (name == "ftps") {
        scheme = HostScheme::Implicit;
    } else if (name == "sftp") {
        scheme = HostScheme::Sftp;
    } else {
        return false;
    }
    text.remove_prefix(separator + 3);
    return true;
}

bool hasControlOrBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

} // namespace

bool parseHostText(std::string_view text, HostAddress& out) {
    text = trimmed(text);
    HostScheme scheme = HostScheme::Bare;
    if (!takeScheme(text, scheme)) {
        return false;
    }
    std::string_view host;
    std::string_view port = scheme == HostScheme::Implicit ? "990"
                            : scheme == HostScheme::Sftp   ? "22"
                                                           : "21";
    // "[::1]:2121" gives host "::1" and port "2121"; anything after ']' other than ":port", as in
    // "[::1]x", fails.
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = text.substr(1, close - 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return false;
            }
            port = rest.substr(1);
        }
    } else if (std::count(text.begin(), text.end(), ':') >= 2) {
        host = text; // a bare IPv6 literal carries no port
    } else if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    } else {
        host = text;
    }
    // A '/' would be a path (or a second scheme), which a host text has not.
    if (host.empty() || hasControlOrBlank(host) || host.find('/') != std::string_view::npos ||
        !validPort(port)) {
        return false;
    }
    out.scheme = scheme;
    out.host = std::string(host);
    out.port = std::string(port);
    return true;
}

std::string hostAndPort(const HostAddress& address) {
    // A colon can reach the host only through the bracketed or bare IPv6 forms above, so it marks
    // an IPv6 literal.
    const bool ipv6 = address.host.find(':') != std::string::npos;
    return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + address.port;
}

bool isSftpHostText(std::string_view text) {
    HostAddress address;
    return parseHostText(text, address) && address.scheme == HostScheme::Sftp;
}

} // namespace ftp::detail
