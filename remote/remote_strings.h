#pragma once
// Strings of the remote side (resources/strings/remote.txt).

#include <cstdint>

inline constexpr std::uint32_t STR_DOWNLOADING = 0x452; // before a file's name while it is fetched
inline constexpr std::uint32_t STR_UPLOADING = 0x455;   // before a file's name while it is sent
inline constexpr std::uint32_t STR_REMOTE_LISTING = 0x457; // while the remote directory is listed
