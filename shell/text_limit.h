#pragma once
// The longest text the program's records and entry fields hold: 259 characters
// and a terminator, as the window system's fixed text buffers did.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

inline constexpr std::size_t TextLimit = 259;

// The text cut to the limit. The cut never splits a UTF-8 sequence, so a long
// text from a hand-edited file or a server stays valid text.
std::string limitText(std::string_view text, std::size_t limit = TextLimit);

// Copies the text into a fixed field when it fits whole (terminator included);
// false, and the field untouched, when it would have to be cut. For texts that
// name something, such as paths, where a cut text would name something else.
template <std::size_t N> bool copyWholeText(std::string_view text, char (&field)[N]) {
    if (text.size() >= N || text.find('\0') != std::string_view::npos) {
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    field[text.size()] = '\0';
    return true;
}
