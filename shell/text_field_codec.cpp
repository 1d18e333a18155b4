/*
 * Encodes text for one field of the semicolon-separated data files and decodes it back. Both
 * directions use the shared Escapes table plus the lone-blank rule, so encoding and then decoding
 * gives back the original text. Decoding also takes fields that were never encoded and keeps
 * unknown %-sequences as they are.
 */
#include "shell/text_field_codec.h"

#include <array>
#include <utility>

namespace {

// Characters that would end a field or a line, and the escape character itself.
constexpr std::array<std::pair<char, std::string_view>, 4> Escapes = {{
    {'%', "%25"},
    {';', "%3B"},
    {'\r', "%0D"},
    {'\n', "%0A"},
}};

constexpr std::string_view LoneBlank = "%20";

} // namespace

std::string encodeTextField(std::string_view text) {
    if (text.empty()) {
        return " ";
    }
    // Only an exact single blank is escaped. Two blanks, or a blank next to other text, go out
    // unchanged, since only a field of exactly " " means empty.
    if (text == " ") {
        return std::string(LoneBlank);
    }
    std::string field;
    field.reserve(text.size());
    for (char c : text) {
        auto escape = Escapes.begin();
        while (escape != Escapes.end() && escape->first != c) {
            ++escape;
        }
        if (escape != Escapes.end()) {
            field += escape->second;
        } else {
            field += c;
        }
    }
    return field;
}

std::string decodeTextField(std::string_view field) {
    if (field == " ") {
        return {};
    }
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A sequence needs all three characters inside the field, so a trailing "%" or "%2" is
        // kept as it is. Example: "a%3Bb" gives "a;b", while "%41" stays "%41".
        if (field[i] == '%' && i + 3 <= field.size()) {
            const std::string_view sequence = field.substr(i, 3);
            if (sequence == LoneBlank) {
                text += ' ';
                i += 2;
                continue;
            }
            auto escape = Escapes.begin();
            while (escape != Escapes.end() && escape->second != sequence) {
                ++escape;
            }
            if (escape != Escapes.end()) {
                text += escape->first;
                i += 2;
                continue;
            }
        }
        text += field[i];
    }
    return text;
}
