#pragma once
// Strings of the transfer list (resources/strings/transfer.txt).

#include <cstdint>

inline constexpr std::uint32_t STR_REMOVE_TRANSFERS = 0x49A; // the removal question
inline constexpr std::uint32_t STR_NO_ERROR = 0x49C; // result text of an item that never failed
inline constexpr std::uint32_t STR_TRANSFER_DONE = 0x797; // ... of one that succeeded in this run
inline constexpr std::uint32_t STR_SIZE_UNKNOWN = 0x798;  // the size of a download row
inline constexpr std::uint32_t STR_NOTHING_TO_START = 0x799; // Start with no row selected
inline constexpr std::uint32_t STR_TRANSFER_ITEM = 0x4AE;    // while an item enters its directory
inline constexpr std::uint32_t STR_QUEUED = 0x793;           // "%1 ... %2"
inline constexpr std::uint32_t STR_NOT_QUEUED_TOO_LONG = 0x794; // "%1 ..."
