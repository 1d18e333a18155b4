// libFuzzer target: the attributes of an SFTP directory entry made into the
// listing line the remote file list reads. A file, directory or link with a
// name the list takes must come back from the listing parser as it was: its
// name, its kind, a file's size and the day it was changed.

#include "ftp/sftp_long_name.h"
#include "fuzz/fuzz_support.h"
#include "remote/listing_parser.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

namespace {

template <typename T> T take(const std::uint8_t*& data, std::size_t& size) {
    T value{};
    const std::size_t count = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, count);
    data += count;
    size -= count;
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ftp::detail::SftpEntryFacts facts;
    facts.permissions = take<std::uint32_t>(data, size);
    facts.size = take<std::uint64_t>(data, size);
    facts.uid = take<std::uint32_t>(data, size);
    facts.gid = take<std::uint32_t>(data, size);
    // SFTP version 3 tells the time in 32 bits; "now" is somewhere in this century.
    facts.modified = take<std::uint32_t>(data, size);
    const std::time_t now = 946684800 + take<std::uint32_t>(data, size) % (100LL * 365 * 86400);
    const std::string name(reinterpret_cast<const char*>(data), size);
    facts.name = name;

    const std::string line = ftp::detail::sftpLongName(facts, now);
    std::tm today{};
    ::gmtime_r(&now, &today);
    ListingParser parser(static_cast<std::uint16_t>(today.tm_year + 1900));
    // Whether hidden entries show is the user's choice, not the line's.
    parser.keepHiddenEntries();
    const auto entry = parser.parseLine(line);

    const std::uint32_t type = facts.permissions & S_IFMT;
    const bool plainKind = type == 0 || type == S_IFREG || type == S_IFDIR || type == S_IFLNK;
    // A link's name ends where " -> " begins: a name holding one is no link's name.
    const bool takenWhole = type != S_IFLNK || name.find(" -> ") == std::string::npos;
    if (!plainKind || !takenWhole || !isAcceptableRemoteName(name)) {
        if (entry) {
            fuzzCheck(entry->kind == ListingEntry::Kind::File
                          ? isAcceptableRemoteName(entry->name)
                          : isAcceptableRemotePath(entry->name));
        }
        return 0;
    }
    fuzzCheck(entry.has_value());
    fuzzCheck(entry->name == name);
    fuzzCheck((entry->kind == ListingEntry::Kind::Directory) == (type == S_IFDIR));
    fuzzCheck(entry->link == (type == S_IFLNK));
    if (type != S_IFDIR) {
        fuzzCheck(entry->size == facts.size);
    }
    const std::time_t modified = static_cast<std::time_t>(facts.modified);
    std::tm changed{};
    ::gmtime_r(&modified, &changed);
    fuzzCheck(entry->date.month == changed.tm_mon + 1);
    fuzzCheck(entry->date.day == changed.tm_mday);
    return 0;
}
