#pragma once
// Strings of the local side (resources/strings/local.txt).

#include <cstdint>

inline constexpr std::uint32_t STR_LOCAL_ROOT = 0x453;    // text of LocalTree's root entry
inline constexpr std::uint32_t STR_LOCAL_LISTING = 0x456; // status of the file listing
inline constexpr std::uint32_t STR_LOCAL_SCAN = 0x459;    // status of the drive scan
inline constexpr std::uint32_t STR_DELETE_FILES = 0x43F;  // status prefix of a file deletion
inline constexpr std::uint32_t STR_CONFIRM_DELETE_FILES = 0x462;
inline constexpr std::uint32_t STR_DIRECTORY_NOT_CREATED = 0x470;
inline constexpr std::uint32_t STR_DELETE_DIRECTORY = 0x4B0; // status of a directory deletion
inline constexpr std::uint32_t STR_CONFIRM_DELETE_DIRECTORY = 0x4B1;
// Before the path of a host's local directory that is not there.
inline constexpr std::uint32_t STR_LOCAL_DIRECTORY_MISSING = 0x811;
// A rename in the local file list (F2): status prefix before the old name.
inline constexpr std::uint32_t STR_RENAMING_LOCAL = 0x8C9;
