/*
 * Turns FTP error codes, encryption problem codes, byte counts, durations and clock times into the
 * texts the status line and log show. Error codes and problem codes map to string ids, through a
 * table and through runs of consecutive ids. ftpErrorText combines the two, and loadString turns
 * the ids into text. fillIn then puts values into the loaded patterns by position. clockText and
 * clockDelayMs work as a pair: one gives the clock's text, the other the wait until the next
 * minute boundary.
 */
#include "shell/status_texts.h"

#include "ftp/ftp_library.h"
#include "platform/toolkit.h"
#include "shell/process_values.h"

#include <cstdio>
#include <iterator>

namespace {

// One row per known error code; a code not listed has no text.
struct ErrorRow {
    std::uint64_t code;
    std::uint32_t stringId;
};

// Looked up from the first row down.
constexpr ErrorRow ErrorTable[] = {
    {6, 0x442},  {9, 0x443},  {4, 0x444},  {8, 0x445}, {2, 0x44A}, {7, 0x44B},  {5, 0x44C},
    {11, 0x44D}, {12, 0x44E}, {10, 0x44F}, {1, 0x450}, {3, 0x451}, {14, 0x5C1}, {15, 0x7A0},
};

} // namespace

// Searches from the top and returns on the first matching row. Codes absent from the table, such
// as 0 or 13, give 0, which callers read as no text.
std::uint32_t ftpErrorStringId(std::uint64_t errorCode) {
    for (const ErrorRow& row : ErrorTable) {
        if (row.code == errorCode) {
            return row.stringId;
        }
    }
    return 0;
}

std::uint32_t encryptionReasonId(std::uint64_t problem) {
    // The library's problem codes 1 to 11, in the same order from 0x641 on;
    // 12 and on from 0x724.
    constexpr std::uint32_t FirstReasons[] = {0x641, 0x724};
    constexpr std::uint64_t FirstProblems[] = {1, 12};
    constexpr std::uint64_t Counts[] = {11, 2};
    // Each run covers Counts consecutive problem codes. Problem 3 falls in the first run and gives
    // 0x641 + 2 = 0x643, and 13 gives 0x724 + 1 = 0x725. Problems 14, 0 and anything past the runs
    // give 0.
    for (std::size_t run = 0; run < std::size(FirstReasons); ++run) {
        if (problem >= FirstProblems[run] && problem < FirstProblems[run] + Counts[run]) {
            return FirstReasons[run] + static_cast<std::uint32_t>(problem - FirstProblems[run]);
        }
    }
    return 0;
}

std::string protectionText(int protection) {
    switch (protection) {
    // TLS and SSH give the same text. Any protection value not listed gives an empty text.
    case FTP_PROTECTION_TLS:
    case FTP_PROTECTION_SSH:
        return loadString(STR_ENCRYPTED);
    case FTP_PROTECTION_PLAIN:
        return loadString(STR_PLAIN);
    case FTP_PROTECTION_TLS_REFUSED:
        return loadString(STR_NOT_ENCRYPTED);
    default:
        return {};
    }
}

std::string ftpErrorText(std::uint64_t errorCode, std::uint64_t problem) {
    const std::uint32_t stringId = ftpErrorStringId(errorCode);
    if (stringId == 0) {
        return {};
    }
    std::string text = loadString(stringId);
    // The reason is appended only for error code 12, and only when the problem code maps to a
    // reason.
    if (const std::uint32_t reasonId = encryptionReasonId(problem); reasonId && errorCode == 12) {
        text += ": " + loadString(reasonId);
    }
    return text;
}

std::string sizeText(std::uint64_t bytes) {
    static constexpr const char* units[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 1023.96 KiB would print as "1024.0 KiB": the next unit reads better.
    while (value >= 1023.95 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::string durationText(std::uint64_t seconds) {
    char text[32];
    // Hours appear only from one hour on and are not wrapped at 24. For example, 3723 gives
    // "1:02:03", 75 gives "1:15" and 90000 gives "25:00:00".
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    }
    return text;
}

std::string fillIn(std::string pattern, std::initializer_list<std::string_view> arguments) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A '%' at the end of the pattern sees '\0' here and is copied as it is.
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const auto index = static_cast<std::size_t>(next - '1');
        // Only a single digit is read, so "%12" is argument 1 followed by "2". A digit past the
        // argument count stays literal: fillIn("%1 of %2", {"a"}) gives "a of %2". The range check
        // also guards index, which wraps to a huge value for characters below '1'.
        if (pattern[i] == '%' && next >= '1' && next <= '9' && index < arguments.size()) {
            text += arguments.begin()[index];
            // Skips the digit so that it is not copied after the argument.
            ++i;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

std::string clockText(std::time_t now) {
    // substr keeps the whole text when it is shorter than 16 characters.
    return platform::ToolkitDateTimeText(now).substr(0, 16);
}

int clockDelayMs(std::chrono::system_clock::time_point now) {
    constexpr std::int64_t MinuteMs = 60000;
    const std::int64_t sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Example: 12345 ms past a minute gives 47655. Exactly on a minute the remainder is 0 and the
    // full 60000 is returned, so the delay is never 0.
    return static_cast<int>(MinuteMs - sinceEpoch % MinuteMs);
}
