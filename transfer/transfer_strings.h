#pragma once
// Strings of the transfer list (resources/strings/transfer.txt).

#include <cstdint>

inline constexpr std::uint32_t STR_REMOVE_TRANSFERS = 0x49A; // the removal question
inline constexpr std::uint32_t STR_NO_ERROR = 0x49C; // result text of an item that never failed
inline constexpr std::uint32_t STR_TRANSFER_ITEM = 0x4AE; // while an item enters its directory
