// libFuzzer target: any bytes as one line of a machine listing, and as the
// text of an MLST answer. Whatever the facts say, the name must be a part of
// the line after its facts, and a mode no more than the permission bits.

#include "ftp/mlsx_facts.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(std::string_view text, const MlsxEntry& entry) {
    const char* const begin = text.data();
    const char* const end = text.data() + text.size();
    const bool nameInside =
        entry.name.data() >= begin && entry.name.data() + entry.name.size() <= end;
    if (entry.name.empty() || !nameInside || entry.mode > 07777 ||
        (!entry.modeKnown && entry.mode != 0)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    MlsxEntry entry;
    if (parseMlsxLine(text, entry)) {
        check(text, entry);
    }
    if (parseMlstReply(text, entry)) {
        check(text, entry);
    }
    return 0;
}
