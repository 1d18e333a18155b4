#pragma once
// The "ls -l" line of a directory entry, for the listing parser: the long
// name an OpenSSH server sends, or one built from the entry's attributes
// where the server sends none.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace ftp::detail {

struct SftpEntryFacts {
    std::string_view name;
    std::uint32_t permissions = 0; // st_mode bits, the file type included
    std::uint64_t size = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;
    std::int64_t modified = 0; // seconds since the epoch
};

// "-rw-r--r--   1 1000     1000         1234 Mar  5 14:07 name", with the
// year instead of the time for entries older than half a year (or in the
// future) as seen from now.
std::string sftpLongName(const SftpEntryFacts& facts, std::time_t now);

} // namespace ftp::detail
