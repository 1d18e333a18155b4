#pragma once
// The walk below one directory of a volume that builds LocalTree's directory records.

#include "local/record_batch.h"
#include "local/records.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// Longest path a tree record may hold: it must fit LocalTitle when it is listed.
inline constexpr std::size_t LOCAL_PATH_LIMIT = 259;

// True when the /I rule keeps the directory: the path and the /I text agree over the
// length of the shorter one, so every ancestor of the /I path stays, as does every
// directory at or below it (and one whose path merely begins with it).
bool includePathKeeps(std::string_view includePath, std::string_view path);

// Adds every subdirectory below `path` under `parent`, depth first, in the order the
// file system returns them. `path` has no trailing "/" (empty for the root file
// system). The walk stays on the mount it starts on, never follows a symbolic link,
// leaves out names beginning with "." and directories whose path would pass
// LOCAL_PATH_LIMIT, and applies the /I rule. An unreadable directory has no children.
// It leaves a directory whose record was removed from the tree meanwhile, and ends
// as soon as `stop` (when given) turns nonzero.
void walkDirectoryTree(std::string_view path, platform::RecordRef parent, RecordBatch& batch,
                       std::string_view includePath,
                       const std::atomic<std::uint32_t>* stop = nullptr);
