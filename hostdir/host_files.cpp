/*
 * Turns the two files' contents into entries, and turns the host tree back into file text. Reading
 * splits the content into lines and skips short lines and lines that begin with a blank. A
 * LineScanner then reads each remaining line's fields in order until one fails. Before the entries
 * are inserted, placeGroupsInGroups moves groups off host parents. Writing walks the tree depth
 * first, numbering each written line from one counter shared by both files and storing the number
 * as savedId, which the children's lines then use as their parent id.
 */
#include "hostdir/host_files.h"

#include "settings/protected_password.h"
#include "shell/text_field_codec.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// A line is skipped when it has at most this many characters, its line feed
// counted: too short to hold an entry.
constexpr std::size_t ShortGroupLine = 4;
constexpr std::size_t ShortHostLine = 6;

// Length is what the short-line test uses: "1;0;A\r\n" gives text "1;0;A" and length 6, so a group
// line holding it is kept (6 > 4), while "1;0\n" gives length 4 and is skipped.
struct Line {
    std::string_view text; // without its line end
    std::size_t length;    // characters with the line feed, without a CR before it
};

// An empty content gives no lines, and a final line without a line feed still makes one, counted
// one shorter. A blank line gives empty text with length 1, which both limits skip, so the empty
// last line the writer adds makes no entry.
std::vector<Line> splitLines(std::string_view content) {
    std::vector<Line> lines;
    while (!content.empty()) {
        const std::size_t end = content.find('\n');
        const bool terminated = end != std::string_view::npos;
        std::string_view text = content.substr(0, terminated ? end : content.size());
        content.remove_prefix(terminated ? end + 1 : content.size());
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        lines.push_back({text, text.size() + (terminated ? 1 : 0)});
    }
    return lines;
}

// Reads a line the way its format reads it: numbers and texts separated by ";",
// stopping at the first field that does not match.
class LineScanner {
  public:
    explicit LineScanner(std::string_view line) : m_rest(line) {}

    // Blanks and tabs before the digits are skipped but none after them, so the number must be
    // followed directly by ";". A leading "-" is not accepted, since from_chars takes no sign for
    // unsigned types. A failed field clears m_ok, so every later call on this scanner returns
    // false.
    bool number(std::uint32_t& value) {
        if (!m_ok) {
            return false;
        }
        while (!m_rest.empty() && (m_rest.front() == ' ' || m_rest.front() == '\t')) {
            m_rest.remove_prefix(1);
        }
        std::uint32_t parsed = 0;
        const auto [end, error] =
            std::from_chars(m_rest.data(), m_rest.data() + m_rest.size(), parsed);
        if (error != std::errc()) {
            return m_ok = false; // no digits, or a number out of range
        }
        value = parsed;
        m_rest.remove_prefix(static_cast<std::size_t>(end - m_rest.data()));
        return separator();
    }

    // A text up to the next ";" (the last field: up to the line end).
    bool text(std::string& value, bool last = false) {
        // The last field keeps any ";" it holds: for "1;0;a;b" the group name read is "a;b".
        const auto raw = field(last);
        if (!raw) {
            return false;
        }
        value = limitHostText(decodeTextField(*raw));
        return last || separator();
    }

    bool password(std::string& value) {
        const auto raw = field(false);
        if (!raw) {
            return false;
        }
        // The cut applies to the password itself, not to its longer protected form.
        value = limitHostText(unprotectPassword(decodeTextField(*raw)));
        return separator();
    }

  private:
    // At least one character, as the format demands.
    std::optional<std::string_view> field(bool last) {
        if (!m_ok) {
            return std::nullopt;
        }
        // Without a ";" find gives npos, so min takes the rest of the line as the field. An empty
        // field, as in "1;;x", stops the scan.
        const std::size_t end = last ? m_rest.size() : std::min(m_rest.find(';'), m_rest.size());
        if (end == 0) {
            m_ok = false;
            return std::nullopt;
        }
        const std::string_view raw = m_rest.substr(0, end);
        m_rest.remove_prefix(end);
        return raw;
    }

    bool separator() {
        if (m_rest.empty() || m_rest.front() != ';') {
            return m_ok = false;
        }
        m_rest.remove_prefix(1);
        return true;
    }

    std::string_view m_rest;
    bool m_ok = true;
};

HostFileEntry readGroupLine(std::string_view line) {
    HostFileEntry entry;
    LineScanner scan(line);
    // The && chain stops at the first failure, and the entry keeps its defaults for the fields not
    // reached.
    scan.number(entry.id) && scan.number(entry.parentId) && scan.text(entry.fields.name, true);
    // The kind follows the parent id as read: when the scan stops before that field, parentId is
    // still 0 and the entry counts as a top-level group.
    entry.fields.kind = entry.parentId != 0 ? HOST_SUBGROUP : HOST_TOP_GROUP;
    return entry;
}

HostFileEntry readHostLine(std::string_view line) {
    HostFileEntry entry;
    HostFields& f = entry.fields;
    LineScanner scan(line);
    // A host line that breaks off still makes a host entry with the fields read so far; the rest
    // stay as HostFields gives them.
    scan.number(entry.id) && scan.number(entry.parentId) && scan.text(f.name) &&
        scan.text(f.hostName) && scan.text(f.remoteDir) && scan.text(f.filePattern) &&
        scan.text(f.localDir) && scan.number(f.transferMode) && scan.text(f.userId) &&
        scan.password(f.password) && scan.text(f.account, true);
    f.kind = HOST_ENTRY;
    return entry;
}

std::vector<HostFileEntry> readEntries(std::string_view content, std::size_t shortLine,
                                       HostFileEntry (*readLine)(std::string_view)) {
    std::vector<HostFileEntry> entries;
    for (const Line& line : splitLines(content)) {
        // A kept line has length above shortLine, so its text holds at least shortLine characters
        // and front() has one to read.
        if (line.length <= shortLine || line.text.front() == ' ') {
            continue;
        }
        entries.push_back(readLine(line.text));
    }
    return entries;
}

void appendNumber(std::string& out, std::uint32_t value) {
    out += std::to_string(value);
}

void appendField(std::string& out, std::string_view text) {
    out += ';';
    out += encodeTextField(text);
}

} // namespace

bool holdsTopLevelGroup(const std::vector<HostFileEntry>& groups) {
    return std::any_of(groups.begin(), groups.end(), [](const HostFileEntry& group) {
        return group.fields.kind == HOST_TOP_GROUP;
    });
}

void placeGroupsInGroups(std::vector<HostFileEntry>& groups,
                         const std::vector<HostFileEntry>& hosts) {
    std::unordered_set<std::uint32_t> groupIds;
    for (const HostFileEntry& group : groups) {
        groupIds.insert(group.id);
    }
    std::unordered_map<std::uint32_t, std::uint32_t> hostParents;
    for (const HostFileEntry& host : hosts) {
        // For a duplicated host id, emplace keeps the first line's parent.
        hostParents.emplace(host.id, host.parentId);
    }
    // Example: group 7 with parent 5, host 5 with parent 3, and group 3. The walk goes from 5 to
    // 3, finds a group there, and gives group 7 parent 3. A walk that reaches 0, or an id that is
    // neither a group nor a host, leaves parentId as it was. When a parent id is found among the
    // groups, it wins over a host with the same id.
    for (HostFileEntry& group : groups) {
        std::uint32_t parent = group.parentId;
        // Each step goes one host line up; a loop of hand-edited lines ends too.
        for (std::size_t steps = 0; parent != 0 && !groupIds.contains(parent) &&
                                    hostParents.contains(parent) && steps < hosts.size();
             ++steps) {
            parent = hostParents.at(parent);
        }
        if (parent != 0 && groupIds.contains(parent)) {
            group.parentId = parent;
        }
    }
}

std::vector<HostFileEntry> readGroupFile(std::string_view content) {
    return readEntries(content, ShortGroupLine, readGroupLine);
}

std::vector<HostFileEntry> readHostFile(std::string_view content) {
    return readEntries(content, ShortHostLine, readHostLine);
}

void writeHostRecords(platform::Container* tree, HostRecord* parent, HostFileTexts& files,
                      std::uint32_t& counter, bool keepGroups) {
    // Uses the savedId the parent got when its own line was written just before this call, which
    // is why the loop below numbers an entry before recursing into it.
    const std::uint32_t parentId = parent ? parent->savedId : 0;
    for (platform::ContainerRecord* child = tree->firstChild(parent); child;
         child = tree->nextRecord(child)) {
        HostRecord* entry = asHostRecord(child);
        if (!entry) {
            continue;
        }
        // Each child's savedId is cleared first, so an entry that is skipped or not written
        // carries 0. That 0 is what its children's lines then get as parent id.
        entry->savedId = 0;
        if (entry->quickSession != 0) {
            continue; // a quick connect session is not kept, nor anything below it
        }
        switch (entry->kind) {
        case HOST_TOP_GROUP:
            // One counter for both files keeps ids unique across them: a top-level group, its
            // subgroup and a host in that subgroup get 1, 2 and 3, and the host line begins
            // "3;2;".
            entry->savedId = ++counter;
            appendNumber(files.groups, entry->savedId);
            files.groups += ";0;";
            // A top-level group's name goes out as it is, also when empty.
            if (!entry->name.empty()) {
                files.groups += encodeTextField(entry->name);
            }
            files.groups += '\n';
            break;
        case HOST_SUBGROUP:
            entry->savedId = ++counter;
            appendNumber(files.groups, entry->savedId);
            files.groups += ';';
            appendNumber(files.groups, parentId);
            appendField(files.groups, entry->name);
            files.groups += '\n';
            break;
        case HOST_ENTRY:
            // Auto-added hosts are dropped unless keepGroups is set, but the recursion below still
            // writes their children.
            if (keepGroups || entry->autoAdded == 0) {
                entry->savedId = ++counter;
                std::string& out = files.hosts;
                appendNumber(out, entry->savedId);
                out += ';';
                appendNumber(out, parentId);
                appendField(out, entry->name);
                appendField(out, entry->hostName);
                appendField(out, entry->remoteDir);
                appendField(out, entry->filePattern);
                appendField(out, entry->localDir);
                out += ';';
                appendNumber(out, entry->transferMode);
                appendField(out, entry->userId);
                // The readers' scanner turns this protected form back with unprotectPassword.
                appendField(out, protectPassword(entry->password));
                appendField(out, entry->account);
                out += '\n';
            }
            break;
        default:
            break;
        }
        // Children of an entry that was not written follow with parent id 0.
        if (tree->firstChild(entry)) {
            writeHostRecords(tree, entry, files, counter, keepGroups);
        }
    }
}

// The counter starts at 0, so the first written line gets id 1 and 0 stays free to mean no parent.
// Each file gets its empty last line after all entry lines, also when the tree is empty.
HostFileTexts hostFileTexts(platform::Container* tree, bool keepGroups) {
    HostFileTexts files;
    std::uint32_t counter = 0;
    writeHostRecords(tree, nullptr, files, counter, keepGroups);
    files.hosts += '\n';
    files.groups += '\n';
    return files;
}
