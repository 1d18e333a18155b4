#include "ftp/host_address.h"

#include <algorithm>

namespace ftp::detail {
namespace {

bool validPort(std::string_view port) {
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

bool hasControlOrBlank(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; });
}

} // namespace

bool parseHostText(std::string_view text, HostAddress& out) {
    text = trimmed(text);
    std::string_view host;
    std::string_view port = "21";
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
    if (host.empty() || hasControlOrBlank(host) || !validPort(port)) {
        return false;
    }
    out.host = std::string(host);
    out.port = std::string(port);
    return true;
}

} // namespace ftp::detail
