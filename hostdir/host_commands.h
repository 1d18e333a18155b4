#pragma once
// Commands of the host directory. Each works on the selected entry of the host
// tree and does nothing when there is none.

#include "shell/main_window_data.h"

#include <cstdint>

// Question asked before a delete while SecurityOn is set.
inline constexpr std::uint32_t STR_DELETE_HOST_ENTRY = 0x464;
// Why a command did nothing (status field 1).
inline constexpr std::uint32_t STR_TOP_GROUP_STAYS = 0x795;
inline constexpr std::uint32_t STR_NEW_GROUP_NEEDS_GROUP = 0x796;

// 0x409: the group dialog creates a subgroup below the selected entry.
void newHostGroup(MainWindowData* data);
// 0x40A: the group dialog renames a subgroup; the host dialog edits any other entry.
void editHostEntry(MainWindowData* data);
// 0x40B: removes the selected entry with everything below it, after asking while
// SecurityOn is set.
void deleteHostEntry(MainWindowData* data);
// 0x40C: selects the host's local directory in the local tree and lists both sides;
// a host without a local directory lists its remote side only.
void openHost(MainWindowData* data);
// 0x40D: the host dialog creates a host below the selected entry.
void newHost(MainWindowData* data);
// 0x46B: the selected drive or directory of the local tree becomes the selected
// host's local directory.
void setHostLocalDirectory(MainWindowData* data);
