// libFuzzer target: any bytes as the text of a reply the client takes apart
// (EPSV and PASV for the data port, STOU for the name the server chose, PWD
// for the directory, MDTM for a file's time). What comes out is what the
// client may use: a port or nothing, a name on one line, a time it can show.

#include "ftp/control_connection.h"
#include "ftp/remote_facts.h"
#include "fuzz/fuzz_support.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // A port is only ever read from a parenthesised EPSV answer.
    if (ftp::detail::parseEpsvPort(text) != 0) {
        fuzzCheck(text.find('(') != std::string_view::npos);
    }
    (void)ftp::detail::parsePasvPort(text);
    const std::string unique = ftp::detail::parseUniqueName(text);
    fuzzCheck(unique.find('\n') == std::string::npos);
    fuzzCheck(unique.size() <= text.size());
    const std::string directory = ftp::detail::parsePwdPath(text);
    fuzzCheck(directory.size() <= text.size());
    std::int64_t seconds = 0;
    if (ftp::detail::parseMdtmTime(text, seconds)) {
        // A time since 1970 that says itself again the same way.
        fuzzCheck(seconds >= 0);
        std::int64_t again = -1;
        fuzzCheck(ftp::detail::parseMdtmTime(ftp::detail::mdtmTimeText(seconds), again));
        fuzzCheck(again == seconds);
    }
    return 0;
}
