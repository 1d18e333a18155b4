// libFuzzer target: any bytes as a line of the transfer file. A line the
// program takes must come back as the same item when it is written and read
// again: a save never changes what the list holds.

#include "fuzz/fuzz_support.h"
#include "transfer/transfer_file.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

bool sameTexts(const TransferItem& a, const TransferItem& b) {
    const auto same = [](const char(&x)[260], const char(&y)[260]) {
        return std::strcmp(x, y) == 0;
    };
    return same(a.Account, b.Account) && same(a.FileName, b.FileName) &&
           same(a.LocalDirectory, b.LocalDirectory) && same(a.RemoteDirectory, b.RemoteDirectory) &&
           same(a.Host, b.Host) && same(a.Password, b.Password) && same(a.UserId, b.UserId);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useTemporaryPasswordKey();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const auto item = parseTransferLine(line);
    if (!item) {
        return 0;
    }
    std::string written = formatTransferLine(*item);
    fuzzCheck(!written.empty() && written.back() == '\n');
    written.pop_back();
    fuzzCheck(written.find_first_of("\r\n") == std::string::npos);
    const auto again = parseTransferLine(written);
    fuzzCheck(again.has_value());
    fuzzCheck(sameTexts(*item, *again));
    fuzzCheck(again->Binary == item->Binary && again->Result == item->Result &&
              again->Direction == item->Direction);
    return 0;
}
