#include "remote/listing_parser.h"

#include "ftp/mlsx_facts.h"

#include <array>
#include <charconv>
#include <ctime>

namespace {

constexpr std::array<std::string_view, 12> MonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The white space that separates the fields of a line.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void stripTrailingBlanks(std::string_view& text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
}

std::string_view nextToken(std::string_view& rest) {
    std::size_t start = 0;
    while (start < rest.size() && isSpace(rest[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < rest.size() && !isSpace(rest[end])) {
        ++end;
    }
    const std::string_view token = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return token;
}

// Digits only, and the whole token: "1," in the size column is no size.
bool parseNumber(std::string_view token, std::uint64_t& value) {
    if (token.empty()) {
        return false;
    }
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return error == std::errc() && end == token.data() + token.size() && token.front() != '-' &&
           token.front() != '+';
}

// A line that starts with a type letter and nine permission characters is an
// entry of the listing, whatever it ends with.
bool looksLikeEntry(std::string_view line) {
    constexpr std::string_view types = "-bcdlpsD";
    constexpr std::string_view permissions = "rwxsStTlL-";
    if (line.size() < 10 || types.find(line[0]) == std::string_view::npos) {
        return false;
    }
    for (std::size_t i = 1; i < 10; ++i) {
        if (permissions.find(line[i]) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The fields of an entry line: permissions, link count, owner, group, size,
// month, day, then a time of day or a year, then the name with its inner blanks.
struct EntryFields {
    std::uint64_t size = 0;
    std::string_view month;
    std::uint64_t day = 0;
    bool hasTime = false;
    std::uint64_t hoursOrYear = 0;
    std::uint64_t minutes = 0;
    std::string_view rest;
};

bool fitsField(std::string_view token) {
    return !token.empty() && token.size() <= ListingTextLimit;
}

// Nothing when a field is missing or malformed: a device line ("1, 3" in the
// size column) or a cut line fills no pattern.
std::optional<EntryFields> splitEntry(std::string_view line) {
    EntryFields fields;
    std::string_view rest = line;
    for (int i = 0; i < 4; ++i) { // permissions, link count, owner, group
        if (!fitsField(nextToken(rest))) {
            return std::nullopt;
        }
    }
    if (!parseNumber(nextToken(rest), fields.size)) {
        return std::nullopt;
    }
    fields.month = nextToken(rest);
    if (!fitsField(fields.month) || !parseNumber(nextToken(rest), fields.day)) {
        return std::nullopt;
    }
    // The field after the day decides between a time of day and a year; a colon
    // elsewhere in the line (a name such as "a:b") does not.
    const std::string_view timeOrYear = nextToken(rest);
    const std::size_t colon = timeOrYear.find(':');
    if (colon == std::string_view::npos) {
        if (!parseNumber(timeOrYear, fields.hoursOrYear)) {
            return std::nullopt;
        }
    } else {
        fields.hasTime = true;
        if (!parseNumber(timeOrYear.substr(0, colon), fields.hoursOrYear) ||
            !parseNumber(timeOrYear.substr(colon + 1), fields.minutes)) {
            return std::nullopt;
        }
    }
    // The name is everything after the one blank that ends the time or year
    // field: blanks it begins or ends with belong to it.
    if (rest.size() < 2 || !isSpace(rest.front())) {
        return std::nullopt;
    }
    fields.rest = rest.substr(1);
    return fields;
}

std::optional<ListingEntry> directoryEntry(std::string_view name) {
    ListingEntry entry;
    entry.kind = ListingEntry::Kind::Directory;
    entry.name = std::string(name);
    return entry;
}

// The directory a header line of a recursive listing names, relative to the
// listed one: "./" in front means the listed directory itself.
std::optional<ListingEntry> headerEntry(std::string_view path) {
    if (path.starts_with("./")) {
        path.remove_prefix(2);
    }
    if (!isAcceptableRemotePath(path)) {
        return std::nullopt;
    }
    std::optional<ListingEntry> entry = directoryEntry(path);
    entry->header = true;
    return entry;
}

std::uint8_t monthNumber(std::string_view month) {
    for (std::size_t i = 0; i < MonthNames.size(); ++i) {
        if (MonthNames[i] == month) {
            return static_cast<std::uint8_t>(i + 1);
        }
    }
    return 0;
}

// The nine permission characters of a Unix line as mode bits: "s" and "t"
// carry execution and the set-id or sticky bit, "S" and "T" the bit alone.
std::uint32_t permissionBits(std::string_view nine) {
    std::uint32_t mode = 0;
    for (std::size_t i = 0; i < 9; ++i) {
        const char c = nine[i];
        const std::uint32_t bit = 1u << (8 - i);
        if (c == 'r' || c == 'w' || c == 'x' || c == 's' || c == 't') {
            mode |= bit;
        }
        if (i % 3 == 2 && (c == 's' || c == 'S' || c == 't' || c == 'T')) {
            mode |= i == 2 ? 04000u : (i == 5 ? 02000u : 01000u);
        }
    }
    return mode;
}

// A machine listing's time is UTC; the lists show local time, to the second.
void setLocalTime(std::int64_t utcSeconds, ListingEntry& entry) {
    const auto time = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (::localtime_r(&time, &local) == nullptr || local.tm_year + 1900 > 0xFFFF) {
        return;
    }
    entry.date = {static_cast<std::uint8_t>(local.tm_mday),
                  static_cast<std::uint8_t>(local.tm_mon + 1),
                  static_cast<std::uint16_t>(local.tm_year + 1900)};
    entry.time = {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
                  static_cast<std::uint8_t>(local.tm_sec)};
    entry.precision = platform::TimePrecision::Seconds;
}

// The entry of a machine listing line; the listed directory, its parent and
// what is neither a file, a directory nor a link give none.
std::optional<ListingEntry> machineEntry(const MlsxEntry& facts) {
    ListingEntry entry;
    switch (facts.type) {
    case MlsxEntry::Type::File:
        break;
    case MlsxEntry::Type::Directory:
        entry.kind = ListingEntry::Kind::Directory;
        break;
    case MlsxEntry::Type::Link:
        entry.link = true; // what it leads to shows when it is opened
        break;
    default:
        return std::nullopt;
    }
    entry.name = std::string(facts.name);
    if (entry.kind == ListingEntry::Kind::File && facts.sizeKnown) {
        entry.size = facts.size;
    }
    if (facts.modifiedKnown) {
        setLocalTime(facts.modified, entry);
        entry.modifiedKnown = true;
        entry.modified = facts.modified;
    }
    entry.modeKnown = facts.modeKnown;
    entry.mode = facts.mode;
    entry.linkTarget = std::string(facts.linkTarget);
    entry.identity = std::string(facts.unique);
    return entry;
}

bool isDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "12-16-26" or "12-16-2026" (month, day, year): two-digit years below 70 are
// this century's.
bool parseWindowsDate(std::string_view text, platform::CDate& date) {
    if ((text.size() != 8 && text.size() != 10) || text[2] != text[5] ||
        (text[2] != '-' && text[2] != '/')) {
        return false;
    }
    const std::string_view month = text.substr(0, 2);
    const std::string_view day = text.substr(3, 2);
    const std::string_view year = text.substr(6);
    std::uint64_t m = 0;
    std::uint64_t d = 0;
    std::uint64_t y = 0;
    if (!isDigits(month) || !isDigits(day) || !isDigits(year) || !parseNumber(month, m) ||
        !parseNumber(day, d) || !parseNumber(year, y) || m < 1 || m > 12 || d < 1 || d > 31) {
        return false;
    }
    if (year.size() == 2) {
        y += y < 70 ? 2000 : 1900;
    }
    date = {static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(m),
            static_cast<std::uint16_t>(y)};
    return true;
}

// "01:13PM", "01:13 PM" is not sent; "13:13" by servers that count to 24.
bool parseWindowsTime(std::string_view text, platform::CTime& time) {
    int shift = -1; // -1: a 24-hour clock
    if (text.size() == 7) {
        const std::string_view half = text.substr(5);
        if (half == "AM" || half == "am") {
            shift = 0;
        } else if (half == "PM" || half == "pm") {
            shift = 12;
        } else {
            return false;
        }
        text = text.substr(0, 5);
    }
    std::uint64_t hours = 0;
    std::uint64_t minutes = 0;
    if (text.size() != 5 || text[2] != ':' || !isDigits(text.substr(0, 2)) ||
        !isDigits(text.substr(3)) || !parseNumber(text.substr(0, 2), hours) ||
        !parseNumber(text.substr(3), minutes) || minutes > 59 || hours > (shift < 0 ? 23u : 12u) ||
        (shift >= 0 && hours == 0)) {
        return false;
    }
    if (shift >= 0) {
        hours = hours % 12 + static_cast<std::uint64_t>(shift);
    }
    time = {static_cast<std::uint8_t>(hours), static_cast<std::uint8_t>(minutes), 0, 0};
    return true;
}

// A Windows server's line: date, time, "<DIR>" or the size, then the name
// after the blanks that pad the columns.
std::optional<ListingEntry> windowsEntry(std::string_view line) {
    ListingEntry entry;
    std::string_view rest = line;
    if (!parseWindowsDate(nextToken(rest), entry.date) ||
        !parseWindowsTime(nextToken(rest), entry.time)) {
        return std::nullopt;
    }
    const std::string_view sizeOrDirectory = nextToken(rest);
    if (sizeOrDirectory == "<DIR>") {
        entry.kind = ListingEntry::Kind::Directory;
    } else if (!isDigits(sizeOrDirectory) || !parseNumber(sizeOrDirectory, entry.size)) {
        return std::nullopt;
    }
    if (rest.empty() || !isSpace(rest.front())) {
        return std::nullopt;
    }
    while (!rest.empty() && rest.front() == ' ') {
        rest.remove_prefix(1);
    }
    if (rest.ends_with('\r')) {
        rest.remove_suffix(1);
    }
    entry.name = std::string(rest);
    entry.precision = platform::TimePrecision::Minutes;
    return entry;
}

} // namespace

// A name of an entry line that adds something: a dot name (".", ".." or a hidden
// entry) adds nothing, unless hidden entries are kept.
bool ListingParser::isListedName(std::string_view name) const {
    return !name.empty() && (m_keepHidden || name.front() != '.') && isAcceptableRemoteName(name);
}

bool isAcceptableRemoteName(std::string_view name) {
    if (name.empty() || name.size() > ListingTextLimit || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

bool isAcceptableRemotePath(std::string_view path) {
    if (path.empty() || path.size() > ListingTextLimit) {
        return false;
    }
    for (;;) {
        const std::size_t slash = path.find('/');
        if (!isAcceptableRemoteName(path.substr(0, slash))) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        path.remove_prefix(slash + 1);
    }
}

std::optional<ListingEntry> ListingParser::parseLine(std::string_view line) {
    std::string_view body = line;
    const bool hasLineEnd = !body.empty() && body.back() == '\n';
    if (hasLineEnd) {
        body.remove_suffix(1);
    }
    std::string_view trimmed = body;
    stripTrailingBlanks(trimmed);
    if (trimmed.size() + (hasLineEnd ? 1 : 0) <= 2) {
        return std::nullopt;
    }

    // Lines of the other formats are told apart by their first fields, before
    // a name ending in ":" could pass for a header line.
    MlsxEntry facts;
    const bool machine = parseMlsxLine(body, facts);
    std::optional<ListingEntry> other = machine ? machineEntry(facts) : windowsEntry(body);
    if (machine || other) {
        return other && !m_headerSeen && isListedName(other->name) ? other : std::nullopt;
    }

    // A header line of a recursive listing names a directory: "sub:".
    if (trimmed.back() == ':' && !looksLikeEntry(trimmed)) {
        std::string_view path = trimmed.substr(0, trimmed.size() - 1);
        stripTrailingBlanks(path);
        m_headerSeen = true;
        return headerEntry(path);
    }
    if (m_headerSeen) {
        return std::nullopt;
    }

    if (body.starts_with("total") || body.front() == '.') {
        return std::nullopt;
    }
    // Names keep their blanks, so the line is taken as it came.
    const auto fields = splitEntry(body);
    if (!fields) {
        return std::nullopt;
    }
    ListingEntry entry;
    std::string_view name = fields->rest;
    if (body.front() == 'l') {
        // Whether a link leads to a file or a directory the line does not tell;
        // its name ends where " -> " begins.
        entry.link = true;
        const std::size_t arrow = name.find(" -> ");
        if (arrow != std::string_view::npos) {
            entry.linkTarget = std::string(name.substr(arrow + 4));
        }
        name = name.substr(0, arrow);
    } else if (body.front() == 'd') {
        entry.kind = ListingEntry::Kind::Directory;
    }
    if (!isListedName(name)) {
        return std::nullopt;
    }
    entry.name = std::string(name);
    entry.size = entry.kind == ListingEntry::Kind::Directory ? 0 : fields->size;
    entry.modeKnown = looksLikeEntry(body);
    entry.mode = entry.modeKnown ? permissionBits(body.substr(1, 9)) : 0;
    entry.date.day = static_cast<std::uint8_t>(fields->day);
    entry.date.month = monthNumber(fields->month);
    if (fields->hasTime) {
        entry.precision = platform::TimePrecision::Minutes;
        entry.date.year = m_currentYear;
        entry.time.hours = static_cast<std::uint8_t>(fields->hoursOrYear);
        entry.time.minutes = static_cast<std::uint8_t>(fields->minutes);
    } else {
        entry.date.year = static_cast<std::uint16_t>(fields->hoursOrYear);
    }
    return entry;
}

bool ListingLineSplitter::next(std::string_view& text, std::string& line) {
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const bool ends = newline != std::string_view::npos;
        const std::size_t take = ends ? newline + 1 : text.size();
        if (!m_tooLong) {
            if (m_partial.size() + take - (ends ? 1 : 0) > ListingLineLimit) {
                m_tooLong = true;
                m_partial.clear();
            } else {
                m_partial.append(text.data(), take);
            }
        }
        text.remove_prefix(take);
        if (ends) {
            if (!m_tooLong) {
                line.swap(m_partial);
                m_partial.clear();
                return true;
            }
            m_tooLong = false; // skip the over-long line and go on with the next one
        }
    }
    return false;
}

bool ListingLineSplitter::finish(std::string& line) {
    const bool whole = !m_tooLong && !m_partial.empty();
    line.swap(m_partial);
    m_partial.clear();
    m_tooLong = false;
    if (!whole) {
        line.clear();
    }
    return whole;
}

ListingLineReader::ListingLineReader(std::FILE* file) : m_file(file), m_buffer(64 * 1024) {}

bool ListingLineReader::fill() {
    if (!m_file) {
        return false;
    }
    m_position = 0;
    m_end = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    return m_end > 0;
}

bool ListingLineReader::next(std::string& line) {
    for (;;) {
        std::string_view rest(m_buffer.data() + m_position, m_end - m_position);
        const bool whole = m_splitter.next(rest, line);
        m_position = m_end - rest.size();
        if (whole) {
            return true;
        }
        if (!fill()) {
            return m_splitter.finish(line); // the last line may lack its line end
        }
    }
}
