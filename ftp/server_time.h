#pragma once
// The times servers send in MDTM answers and machine listings: always UTC,
// "YYYYMMDDHHMMSS" with an optional fraction of a second.

#include <cstdint>
#include <string>
#include <string_view>

namespace ftp::detail {

// "YYYYMMDDHHMMSS" with optional ".fff" as seconds since 1970; false when the
// text is not such a time.
bool parseMdtmTime(std::string_view text, std::int64_t& seconds);

// Seconds since 1970 as MDTM says them: "YYYYMMDDHHMMSS", UTC.
std::string mdtmTimeText(std::int64_t seconds);

} // namespace ftp::detail
