#include "shell/text_field_codec.h"

#include <gtest/gtest.h>

namespace {

struct CodecCase {
    std::string text;
    std::string field;
};

// Every text and the field it is written as; each must read back as the text.
const CodecCase CodecCases[] = {
    {"", " "},
    {" ", "%20"},
    {"  ", "  "},
    {" lead and trail ", " lead and trail "},
    {"semi;colon", "semi%3Bcolon"},
    {"100%", "100%25"},
    {"%3B", "%253B"},
    {"%20", "%2520"},
    {"a\r\nb", "a%0D%0Ab"},
    {";;", "%3B%3B"},
    {"X:\\ARCHIVE", "X:\\ARCHIVE"},
    {"grüße", "grüße"},
};

TEST(TextFieldCodec, EncodesAndDecodesTheFiveSequences) {
    for (const CodecCase& c : CodecCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(encodeTextField(c.text), c.field);
        EXPECT_EQ(decodeTextField(c.field), c.text);
    }
}

TEST(TextFieldCodec, AnEncodedFieldNeverEndsAFieldOrALine) {
    for (const CodecCase& c : CodecCases) {
        const std::string field = encodeTextField(c.text);
        EXPECT_FALSE(field.empty());
        EXPECT_EQ(field.find_first_of(";\r\n"), std::string::npos) << field;
    }
}

TEST(TextFieldCodec, OtherPercentSequencesAndOldFieldsReadUnchanged) {
    const std::pair<std::string, std::string> cases[] = {
        {"%41", "%41"}, // only the five sequences are escapes
        {"%3b", "%3b"}, // upper case only, as the writer writes them
        {"50%", "50%"},           {"%2", "%2"}, {"%", "%"},
        {"a %20 b", "a   b"}, // a lone-blank escape inside a text is still a blank
        {"old text", "old text"},
    };
    for (const auto& [field, text] : cases) {
        EXPECT_EQ(decodeTextField(field), text) << field;
    }
}

} // namespace
