// libFuzzer target: any bytes as a listing file, read and parsed line by line.
// Every entry that comes out must carry a name (a directory: a relative remote
// path) that may become a record.

#include "remote/listing_parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (size == 0 || !file) {
        return 0;
    }
    ListingParser parser(2026);
    ListingLineReader reader(file);
    std::string line;
    while (reader.next(line)) {
        if (line.size() > ListingLineLimit + 1) {
            std::abort();
        }
        if (const auto entry = parser.parseLine(line)) {
            const bool acceptable = entry->kind == ListingEntry::Kind::File
                                        ? isAcceptableRemoteName(entry->name)
                                        : isAcceptableRemotePath(entry->name);
            if (!acceptable || entry->date.month > 12) {
                std::abort();
            }
        }
    }
    std::fclose(file);
    return 0;
}
