#include "shell/status_texts.h"

#include "platform/toolkit.h"
#include "shell/process_values.h"

namespace {

constexpr std::uint32_t ProgressSuffix = 0x43A;

struct ErrorRow {
    std::uint64_t code;
    std::uint32_t stringId;
};

// Looked up from the first row down.
constexpr ErrorRow ErrorTable[] = {
    {6, 0x442}, {9, 0x443},  {4, 0x444},  {8, 0x445},  {2, 0x44A}, {7, 0x44B},
    {5, 0x44C}, {11, 0x44D}, {12, 0x44E}, {10, 0x44F}, {1, 0x450}, {3, 0x451},
};

} // namespace

std::uint32_t ftpErrorStringId(std::uint64_t errorCode) {
    for (const ErrorRow& row : ErrorTable) {
        if (row.code == errorCode) {
            return row.stringId;
        }
    }
    return 0;
}

std::uint32_t encryptionReasonId(std::uint64_t problem) {
    // The library's problem codes 1 to 8, in the same order from 0x641 on.
    constexpr std::uint32_t FirstReason = 0x641;
    constexpr std::uint64_t Reasons = 8;
    return problem >= 1 && problem <= Reasons
               ? FirstReason + static_cast<std::uint32_t>(problem - 1)
               : 0;
}

std::string ftpErrorText(std::uint64_t errorCode, std::uint64_t problem) {
    const std::uint32_t stringId = ftpErrorStringId(errorCode);
    if (stringId == 0) {
        return {};
    }
    std::string text = loadString(stringId);
    if (const std::uint32_t reasonId = encryptionReasonId(problem); reasonId && errorCode == 12) {
        text += ": " + loadString(reasonId);
    }
    return text;
}

std::string progressText(std::uint64_t count) {
    return std::to_string(count) + loadString(ProgressSuffix);
}

std::string clockText(std::time_t now) {
    return platform::ToolkitDateTimeText(now).substr(0, 16);
}

int clockDelayMs(std::chrono::system_clock::time_point now) {
    constexpr std::int64_t MinuteMs = 60000;
    const std::int64_t sinceEpoch =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return static_cast<int>(MinuteMs - sinceEpoch % MinuteMs);
}
