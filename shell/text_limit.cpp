#include "shell/text_limit.h"

std::string limitText(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return std::string(text);
    }
    std::size_t cut = limit;
    // Step back over continuation bytes to the start of the sequence that does not
    // fit (at most three: text that is not UTF-8 is cut at the limit).
    const std::size_t lowest = limit > 3 ? limit - 3 : 0;
    while (cut > lowest && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        cut = limit;
    }
    return std::string(text.substr(0, cut));
}
