#include "hostdir/host_record.h"

std::string limitHostText(std::string_view text) {
    if (text.size() <= HostTextLimit) {
        return std::string(text);
    }
    std::size_t cut = HostTextLimit;
    // Step back over continuation bytes to the start of the sequence that does not
    // fit (at most three: text that is not UTF-8 is cut at the limit).
    const std::size_t lowest = HostTextLimit - 3;
    while (cut > lowest && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        cut = HostTextLimit;
    }
    return std::string(text.substr(0, cut));
}
