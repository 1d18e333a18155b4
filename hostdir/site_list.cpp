#include "hostdir/site_list.h"

#include "ftp/host_address.h"

#include <array>
#include <charconv>
#include <utility>

namespace {

using ftp::detail::HostScheme;

constexpr std::array<std::pair<int, HostScheme>, 5> ProtocolSchemes = {{
    {SiteProtocolTlsIfOffered, HostScheme::Bare},
    {SiteProtocolSftp, HostScheme::Sftp},
    {SiteProtocolImplicitTls, HostScheme::Implicit},
    {SiteProtocolExplicitTls, HostScheme::Explicit},
    {SiteProtocolPlain, HostScheme::Plain},
}};

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The characters of UTF-8 text, as the file counts a segment's length.
std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        count += isContinuationByte(c) ? 0 : 1;
    }
    return count;
}

// The bytes of the first `characters` characters of text; nothing when it is shorter.
std::optional<std::size_t> bytesOfCharacters(std::string_view text, std::size_t characters) {
    std::size_t bytes = 0;
    for (std::size_t taken = 0; taken < characters; ++taken) {
        if (bytes >= text.size()) {
            return std::nullopt;
        }
        ++bytes;
        while (bytes < text.size() && isContinuationByte(text[bytes])) {
            ++bytes;
        }
    }
    return bytes;
}

// A decimal number at the front of text, taken off it with the blank after it.
std::optional<std::size_t> takeNumber(std::string_view& text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data()) {
        return std::nullopt;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty()) {
        if (text.front() != ' ') {
            return std::nullopt;
        }
        text.remove_prefix(1);
    }
    return value;
}

} // namespace

std::optional<std::string_view> siteProtocolScheme(int protocol) {
    switch (protocol) {
    case SiteProtocolTlsIfOffered:
        return "";
    case SiteProtocolSftp:
        return "sftp://";
    case SiteProtocolImplicitTls:
        return "ftps://";
    case SiteProtocolExplicitTls:
        return "ftpes://";
    case SiteProtocolPlain:
        return "ftp://";
    default:
        return std::nullopt;
    }
}

int siteProtocolDefaultPort(int protocol) {
    switch (protocol) {
    case SiteProtocolSftp:
        return 22;
    case SiteProtocolImplicitTls:
        return 990;
    default:
        return 21;
    }
}

std::string siteHostText(int protocol, std::string_view host, int port) {
    std::string text(siteProtocolScheme(protocol).value_or(""));
    const bool ipv6 = host.find(':') != std::string_view::npos;
    if (ipv6) {
        text += '[';
    }
    text += host;
    if (ipv6) {
        text += ']';
    }
    // The default port of a protocol we do not speak is no default here.
    const bool spoken = siteProtocolScheme(protocol).has_value();
    if (port > 0 && (!spoken || port != siteProtocolDefaultPort(protocol))) {
        text += ':' + std::to_string(port);
    }
    return text;
}

std::optional<SiteAddress> siteAddressOf(std::string_view hostText) {
    ftp::detail::HostAddress address;
    if (!ftp::detail::parseHostText(hostText, address)) {
        return std::nullopt;
    }
    SiteAddress site;
    for (const auto& [protocol, scheme] : ProtocolSchemes) {
        if (scheme == address.scheme) {
            site.protocol = protocol;
        }
    }
    site.host = address.host;
    site.port = std::stoi(address.port); // checked to be 1..65535
    return site;
}

std::optional<std::string> decodeSiteRemoteDir(std::string_view encoded) {
    if (encoded.empty()) {
        return std::string();
    }
    const std::optional<std::size_t> type = takeNumber(encoded);
    const std::optional<std::size_t> prefix = takeNumber(encoded);
    // Type 0 (the server's own) and 1 (Unix) name "/"-separated paths; a
    // prefix belongs to the other types' drive or volume names.
    if (!type || *type > 1 || !prefix || *prefix != 0) {
        return std::nullopt;
    }
    std::string path;
    while (!encoded.empty()) {
        const std::optional<std::size_t> length = takeNumber(encoded);
        if (!length || *length == 0) {
            return std::nullopt;
        }
        const std::optional<std::size_t> bytes = bytesOfCharacters(encoded, *length);
        if (!bytes) {
            return std::nullopt;
        }
        const std::string_view segment = encoded.substr(0, *bytes);
        if (segment.find('/') != std::string_view::npos) {
            return std::nullopt;
        }
        path += '/';
        path += segment;
        encoded.remove_prefix(*bytes);
        if (!encoded.empty()) {
            if (encoded.front() != ' ' || encoded.size() == 1) {
                return std::nullopt;
            }
            encoded.remove_prefix(1);
        }
    }
    return path.empty() ? std::string("/") : path;
}

std::string encodeSiteRemoteDir(std::string_view path) {
    if (path.empty()) {
        return {};
    }
    std::string encoded = "1 0";
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        if (!segment.empty()) {
            encoded += ' ' + std::to_string(characterCount(segment)) + ' ';
            encoded += segment;
        }
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return encoded;
}
