// Byte counts, durations and the filling in of string placeholders, as the
// transfer bar and the log show them.

#include "shell/status_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

// Below 1024 bytes the count is exact; above it, one decimal in the largest unit that stays under
// 1024 after rounding. That is why 1048575 (1023.999 KiB) shows as 1.0 MiB, and the largest uint64
// rounds to 16.0 EiB.
TEST(StatusTexts, SizesReadAtAGlance) {
    const struct {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {1048575, "1.0 MiB"}, // not "1024.0 KiB"
        {100ull * 1024 * 1024, "100.0 MiB"},
        {5ull * 1024 * 1024 * 1024 + 1, "5.0 GiB"}, // beyond 32 bits
        {std::numeric_limits<std::uint64_t>::max(), "16.0 EiB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
    }
}

// Minutes and seconds until an hour; from 3600 on the hours come first and are not wrapped at 24,
// so 90061 is 25 hours, 1 minute, 1 second.
TEST(StatusTexts, DurationsReadAsAClock) {
    const struct {
        std::uint64_t seconds;
        const char* text;
    } cases[] = {{0, "0:00"},     {59, "0:59"},      {61, "1:01"},
                 {3599, "59:59"}, {3600, "1:00:00"}, {90061, "25:01:01"}};
    for (const auto& c : cases) {
        EXPECT_EQ(durationText(c.seconds), c.text) << c.seconds;
    }
}

// Each %n is replaced once by argument n, counting from 1. A number without an argument, a percent
// sign without a digit, and percent signs inside the arguments all stay as they are.
TEST(StatusTexts, PlaceholdersTakeTheirArgumentsInAnyOrder) {
    EXPECT_EQ(fillIn("%1 of %2", {"3.0 MiB", "10.0 MiB"}), "3.0 MiB of 10.0 MiB");
    EXPECT_EQ(fillIn("%2, then %1", {"a", "b"}), "b, then a");
    EXPECT_EQ(fillIn("100% of %1", {"a%2"}), "100% of a%2") << "arguments are not read again";
    EXPECT_EQ(fillIn("%3 stays", {"a", "b"}), "%3 stays");
    EXPECT_EQ(fillIn("ends in %", {"a"}), "ends in %");
}
