#pragma once
// The question about a target that exists: the two files side by side and
// what to do (overwrite, overwrite if the source is newer, resume, rename,
// skip), with "do the same for the rest of this transfer". Only the choices
// that apply to this pair of files can be taken.

#include "remote/existing_file.h"

#include <cstdint>
#include <string>

// Window thread. freeName: the name Rename proposes (editable). Cancel stops the transfer.
ExistingFileAnswer askExistingFile(const ExistingTarget& target, const std::string& freeName);

// The dialog and its controls.
inline constexpr std::uint32_t DLG_EXISTING_FILE = 0x760;
inline constexpr std::uint32_t ID_EXISTING_HEADLINE = 0x761;
inline constexpr std::uint32_t ID_EXISTING_TARGET = 0x762;
inline constexpr std::uint32_t ID_EXISTING_SOURCE = 0x763;
inline constexpr std::uint32_t ID_EXISTING_OVERWRITE = 0x764;
inline constexpr std::uint32_t ID_EXISTING_IF_NEWER = 0x765;
inline constexpr std::uint32_t ID_EXISTING_RESUME = 0x766;
inline constexpr std::uint32_t ID_EXISTING_RENAME = 0x767;
inline constexpr std::uint32_t ID_EXISTING_NEW_NAME = 0x768;
inline constexpr std::uint32_t ID_EXISTING_SKIP = 0x769;
inline constexpr std::uint32_t ID_EXISTING_FOR_THE_REST = 0x76A;
inline constexpr std::uint32_t ID_EXISTING_PROBLEM = 0x76B;
