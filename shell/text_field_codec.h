#pragma once
// Text fields of the ";"-separated data files (host directory, transfer list).
//
// A field never holds the separator or a line break, and an empty text is
// written as one blank. So that every text survives a save and a load, the
// writer escapes exactly five things: "%" as "%25", ";" as "%3B", CR as "%0D",
// LF as "%0A", and a text that is exactly one blank as "%20" (a lone blank in
// the file means empty). The reader undoes exactly these five sequences; files
// written before the escaping read unchanged unless they hold one of them.

#include <string>
#include <string_view>

// The field as it goes into the file: never empty, no ";" and no line break.
std::string encodeTextField(std::string_view text);

// The text of a field read from the file: one blank is empty, the five
// sequences are undone, anything else is taken as it is.
std::string decodeTextField(std::string_view field);
