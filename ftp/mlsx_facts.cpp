/*
 * Parses the facts of one machine-listing entry into an MlsxEntry. parseMlsxLine splits the line
 * at the first "; " and sends each "name=value" fact to takeFact. takeFact matches names
 * regardless of ASCII case, keeps type, size, modify, unique and unix.mode, and ignores the rest.
 * parseMlstReply picks the entry line out of an MLST reply. The entry's views point into the
 * caller's text.
 */
#include "ftp/mlsx_facts.h"

#include "ftp/server_time.h"

#include <charconv>

namespace {

// Lowers ASCII letters only, so matching does not depend on the C locale.
char lowered(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowered(a[i]) != lowered(b[i])) {
            return false;
        }
    }
    return true;
}

bool startsWithWord(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && sameWord(text.substr(0, prefix.size()), prefix);
}

bool parseDigits(std::string_view text, std::uint64_t& value, int base) {
    if (text.empty()) {
        return false;
    }
    // The whole text must be digits of the base. "12x" stops early and fails, and a number too big
    // for 64 bits gives result_out_of_range and fails.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && text.front() != '-' &&
           text.front() != '+';
}

// A fact name is a word of letters, digits and the marks RFC 3659 allows in
// one ("UNIX.mode", "x.hash"): anything else means the line is no fact list.
bool isFactName(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    for (const char c : name) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '.' && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

void takeType(std::string_view value, MlsxEntry& entry) {
    if (sameWord(value, "file")) {
        entry.type = MlsxEntry::Type::File;
    } else if (sameWord(value, "dir")) {
        entry.type = MlsxEntry::Type::Directory;
    } else if (sameWord(value, "cdir")) {
        entry.type = MlsxEntry::Type::CurrentDirectory;
    } else if (sameWord(value, "pdir")) {
        entry.type = MlsxEntry::Type::ParentDirectory;
    } else if (startsWithWord(value, "OS.unix=slink")) {
        entry.type = MlsxEntry::Type::Link;
        // 13 is the length of "OS.unix=slink". "OS.unix=slink:/data/x" leaves ":/data/x", so the
        // target is "/data/x"; a bare "OS.unix=slink" gives no target.
        const std::string_view rest = value.substr(13);
        entry.linkTarget = rest.starts_with(':') ? rest.substr(1) : std::string_view();
    } else if (sameWord(value, "OS.unix=symlink")) {
        entry.type = MlsxEntry::Type::Link;
    } else {
        entry.type = MlsxEntry::Type::Other;
    }
}

void takeFact(std::string_view name, std::string_view value, MlsxEntry& entry) {
    if (sameWord(name, "type")) {
        takeType(value, entry);
    } else if (sameWord(name, "size")) {
        entry.sizeKnown = parseDigits(value, entry.size, 10);
    } else if (sameWord(name, "modify")) {
        entry.modifiedKnown = ftp::detail::parseMdtmTime(value, entry.modified);
    } else if (sameWord(name, "unique")) {
        entry.unique = value;
    } else if (sameWord(name, "unix.mode")) {
        // Some servers write the bits as their scripting language does ("0o644").
        if (value.starts_with("0o")) {
            value.remove_prefix(2);
        }
        std::uint64_t mode = 0;
        // Read as octal: "0o644" becomes "644", which is 420. A value above 07777, or one that is
        // not octal, leaves modeKnown false and mode 0.
        entry.modeKnown = parseDigits(value, mode, 8) && mode <= 07777;
        entry.mode = entry.modeKnown ? static_cast<std::uint32_t>(mode) : 0;
    }
}

} // namespace

bool parseMlsxLine(std::string_view line, MlsxEntry& entry) {
    // Clearing first keeps no fact of an earlier line in an entry reused across calls.
    entry = {};
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    // The facts end at the first "; ": a value never holds a blank, except
    // the target some servers put into a link's type, which may.
    const std::size_t end = line.find("; ");
    // For example, "type=file;size=10; a.txt" has end 17, facts "type=file;size=10;" and name
    // "a.txt". A line ending in "; " has no name and fails.
    if (end == std::string_view::npos || end + 2 >= line.size()) {
        return false;
    }
    // Keeping the ';' at end closes every fact, the last one too, so the find in the loop always
    // succeeds. An empty fact, as in ";;", has no '=' and fails the line.
    std::string_view facts = line.substr(0, end + 1);
    while (!facts.empty()) {
        const std::size_t semicolon = facts.find(';');
        const std::string_view fact = facts.substr(0, semicolon);
        const std::size_t equals = fact.find('=');
        if (equals == std::string_view::npos || !isFactName(fact.substr(0, equals))) {
            return false;
        }
        takeFact(fact.substr(0, equals), fact.substr(equals + 1), entry);
        facts.remove_prefix(semicolon + 1);
    }
    entry.name = line.substr(end + 2);
    return true;
}

bool parseMlstReply(std::string_view replyText, MlsxEntry& entry) {
    while (!replyText.empty()) {
        const std::size_t newline = replyText.find('\n');
        const std::string_view line = replyText.substr(0, newline);
        // Only a line led by a blank can be the entry; the first one that parses wins, and
        // parseMlsxLine strips its CR.
        if (line.starts_with(' ') && parseMlsxLine(line.substr(1), entry)) {
            return true;
        }
        if (newline == std::string_view::npos) {
            break;
        }
        replyText.remove_prefix(newline + 1);
    }
    return false;
}
