#include "hostdir/quick_connect_target.h"

#include "hostdir/site_list.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

namespace {

constexpr std::array<std::string_view, 4> Schemes = {"ftp", "ftpes", "ftps", "sftp"};

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    return first == std::string_view::npos
               ? std::string_view()
               : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// %XX is the byte XX; a "%" not followed by two hex digits stands for itself.
std::string percentDecoded(std::string_view text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// CR, LF or NUL would end an FTP command early and start another.
bool endsACommand(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// True when the authority ("host", "host:21", "[v6]:21", "v6") names a port.
bool namesAPort(std::string_view authority) {
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        return close != std::string_view::npos && close + 1 < authority.size();
    }
    return std::count(authority.begin(), authority.end(), ':') == 1;
}

std::optional<int> portNumber(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

std::string schemeOf(std::string_view hostText) {
    const std::size_t separator = hostText.find("://");
    return separator == std::string_view::npos ? std::string()
                                               : std::string(hostText.substr(0, separator + 3));
}

} // namespace

QuickConnectProblem parseQuickConnect(const platform::QuickConnectFields& typed,
                                      QuickConnectTarget& target) {
    std::string_view text = trimmed(typed.host);
    if (text.empty()) {
        return QuickConnectProblem::NoHost;
    }
    std::string scheme;
    if (const std::size_t separator = text.find("://"); separator != std::string_view::npos) {
        for (char c : text.substr(0, separator)) {
            scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (std::find(Schemes.begin(), Schemes.end(), scheme) == Schemes.end()) {
            return QuickConnectProblem::UnknownScheme;
        }
        scheme += "://";
        text.remove_prefix(separator + 3);
    }
    const std::size_t slash = text.find('/');
    std::string_view authority = text.substr(0, slash);
    const std::string_view path = slash == std::string_view::npos ? "" : text.substr(slash);

    QuickConnectTarget result;
    result.userId = typed.user;
    result.password = typed.password;
    // The last "@" ends the user part: a password may hold one unescaped.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        const std::string_view userPart = authority.substr(0, at);
        const std::size_t colon = userPart.find(':');
        result.userId = percentDecoded(userPart.substr(0, colon));
        if (colon != std::string_view::npos) {
            result.password = percentDecoded(userPart.substr(colon + 1));
        }
        authority.remove_prefix(at + 1);
    }

    std::optional<SiteAddress> address = siteAddressOf(scheme + std::string(authority));
    if (!address) {
        return endsACommand(authority) ? QuickConnectProblem::ControlCharacter
                                       : QuickConnectProblem::BadHost;
    }
    if (const std::string_view port = trimmed(typed.port);
        !namesAPort(authority) && !port.empty()) {
        const std::optional<int> number = portNumber(port);
        if (!number) {
            return QuickConnectProblem::BadPort;
        }
        address->port = *number;
    }
    result.hostText = siteHostText(address->protocol, address->host, address->port);

    if (result.userId.empty() && address->protocol != SiteProtocolSftp) {
        result.userId = "anonymous"; // an SFTP login without one is the local user's
    }
    result.remoteDir = percentDecoded(path);
    while (result.remoteDir.size() > 1 && result.remoteDir.back() == '/') {
        result.remoteDir.pop_back();
    }
    if (endsACommand(result.userId) || endsACommand(result.password) ||
        endsACommand(result.remoteDir)) {
        return QuickConnectProblem::ControlCharacter;
    }
    target = std::move(result);
    return QuickConnectProblem::None;
}

std::string quickConnectLabel(const QuickConnectTarget& target) {
    const std::string scheme = schemeOf(target.hostText);
    std::string label = scheme;
    if (!target.userId.empty()) {
        label += target.userId + "@";
    }
    label += target.hostText.substr(scheme.size());
    return label + target.remoteDir;
}

platform::QuickConnectFields quickConnectFieldsOf(const QuickConnectTarget& target) {
    platform::QuickConnectFields fields;
    fields.host = target.hostText;
    // The path goes back through the decoding: a "%" of its own is written as %25.
    for (char c : target.remoteDir) {
        fields.host += c == '%' ? std::string("%25") : std::string(1, c);
    }
    fields.user = target.userId;
    return fields;
}
