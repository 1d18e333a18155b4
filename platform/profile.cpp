/*
 * Holds the program's settings in memory as sections of key-value strings, read once from an
 * INI-style file by open and written back whole by flush. Binary values are stored as prefixed hex
 * text and strings as given; both are escaped onto one line only when the file is written. Every
 * accessor takes the one mutex, and writes only mark the profile dirty until flush or close.
 */
#include "platform/profile.h"

#include "platform/atomic_file.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace platform {

namespace {

// Values are kept on one line: backslash, CR and LF are escaped.
std::string escape(const std::string& value) {
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses escape: after a backslash, n and r give LF and CR and any other character stands for
// itself; a backslash at the very end is kept.
std::string unescape(const std::string& value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

constexpr const char* HexPrefix = "hex:";

// Two lowercase digits per byte, high nibble first: the bytes 0x0A and 0xFF become hex:0aff.
std::string toHex(const void* data, std::size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out = HexPrefix;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool fromHex(const std::string& text, std::string& bytes) {
    // The 4 is the prefix length, so an odd digit count is refused; digits of either case decode,
    // and bytes are appended to what the caller passed in.
    if (text.rfind(HexPrefix, 0) != 0 || (text.size() - 4) % 2 != 0) {
        return false;
    }
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    for (std::size_t i = 4; i < text.size(); i += 2) {
        const int hi = nibble(text[i]);
        const int lo = nibble(text[i + 1]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

} // namespace

std::string Profile::configDirectory() {
    // An empty XDG_CONFIG_HOME counts as unset; without HOME the directory falls back under the
    // current one.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        return std::string(xdg) + "/QORFtp";
    }
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/QORFtp";
}

std::string Profile::defaultPath() {
    return configDirectory() + "/QORFtp.ini";
}

std::unique_ptr<Profile> Profile::open(const std::string& path) {
    std::unique_ptr<Profile> profile(new Profile());
    profile->m_path = path;
    // A file that cannot be opened ends the loop at once, giving an empty profile that still knows
    // its path for a later flush.
    std::ifstream in(path);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t equals = line.find('=');
        // Lines without '=' and keys before the first section are dropped.
        if (equals == std::string::npos || section.empty()) {
            continue;
        }
        // Split at the first '=', so a value may hold more of them; a repeated key keeps its last
        // value.
        profile->m_values[section][line.substr(0, equals)] = unescape(line.substr(equals + 1));
    }
    return profile;
}

std::size_t Profile::queryData(const std::string& app, const std::string& key, void* buffer,
                               std::size_t size) const {
    std::lock_guard lock(m_mutex);
    auto section = m_values.find(app);
    if (section == m_values.end()) {
        return 0;
    }
    auto value = section->second.find(key);
    std::string bytes;
    // A missing key and a value that is not valid hex both read as 0 bytes.
    if (value == section->second.end() || !fromHex(value->second, bytes)) {
        return 0;
    }
    // A 6-byte value read into a 4-byte buffer gives its first 4 bytes and returns 4.
    const std::size_t count = std::min(size, bytes.size());
    std::memcpy(buffer, bytes.data(), count);
    return count;
}

std::optional<std::string> Profile::queryString(const std::string& app,
                                                const std::string& key) const {
    std::lock_guard lock(m_mutex);
    auto section = m_values.find(app);
    if (section == m_values.end()) {
        return std::nullopt;
    }
    auto value = section->second.find(key);
    if (value == section->second.end()) {
        return std::nullopt;
    }
    return value->second;
}

void Profile::writeData(const std::string& app, const std::string& key, const void* data,
                        std::size_t size) {
    std::lock_guard lock(m_mutex);
    m_values[app][key] = toHex(data, size);
    m_dirty = true;
}

void Profile::writeString(const std::string& app, const std::string& key,
                          const std::string& value) {
    std::lock_guard lock(m_mutex);
    m_values[app][key] = value;
    m_dirty = true;
}

bool Profile::isDirty() const {
    std::lock_guard lock(m_mutex);
    return m_dirty;
}

bool Profile::flush() {
    std::lock_guard lock(m_mutex);
    // Nothing was written since open or the last successful flush, so the file is left as it is.
    if (!m_dirty) {
        return true;
    }
    // The directory holds the profile and the password key: private to the user.
    makePrivateParentDirectories(m_path);
    // Sections and keys come out in the maps' sorted order; comments and dropped lines of the file
    // that was read are lost.
    std::ostringstream out;
    for (const auto& [section, values] : m_values) {
        out << '[' << section << "]\n";
        for (const auto& [key, value] : values) {
            out << key << '=' << escape(value) << '\n';
        }
    }
    if (!writeFileAtomically(m_path, out.str())) {
        return false;
    }
    // Stays dirty after a failed write, so a later flush tries again.
    m_dirty = false;
    return true;
}

} // namespace platform
