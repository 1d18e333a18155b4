#pragma once
// What a transfer does with a target that exists already: the user's answer,
// and the default of Options › When a file exists (remote/existing_file.h
// carries it out).

#include <cstdint>

// Stored in the profile as its number (key "ExistingFiles"): keep the values.
enum class ExistingFileChoice : std::uint32_t {
    Ask = 0,
    Overwrite = 1,
    OverwriteIfNewer = 2, // only when the source's time is later than the target's
    Resume = 3,           // add what the shorter target lacks (binary transfers)
    Rename = 4,           // write beside it under a free name
    Skip = 5,
};
inline constexpr std::uint32_t EXISTING_FILE_CHOICES = 6;

// The choice a stored number means (a number no choice has means Ask).
inline ExistingFileChoice existingFileChoice(std::uint32_t value) {
    return value < EXISTING_FILE_CHOICES ? static_cast<ExistingFileChoice>(value)
                                         : ExistingFileChoice::Ask;
}
