#pragma once
// Finding entries of the host tree and of the local tree.
//
// The functions that return record pointers run on the window thread, where the
// records live. A worker calls selectedHostFields, which copies what it needs
// there and hands the copy back.

#include "hostdir/host_record.h"
#include "local/records.h"

#include <cstdint>
#include <optional>
#include <string_view>

// The first entry below `start` (in the whole tree when it is nullptr), depth first
// in pre-order, whose id equals a nonzero `id`, or whose host name and remote
// directory equal both strings when both are given. Entries made during the run
// have id 0 and are found only by the strings.
HostRecord* findHostRecord(platform::Container* tree, HostRecord* start, std::uint32_t id,
                           std::optional<std::string_view> hostName = std::nullopt,
                           std::optional<std::string_view> remoteDir = std::nullopt);

// The group an entry stands in: the entry itself when it is a group, else the
// nearest group above it; nullptr when there is none.
HostRecord* enclosingGroup(HostRecord* entry);

// The current host: the selected entry of the host tree, or nullptr.
HostRecord* selectedHostRecord(platform::Container* tree);

// A copy of the selected entry's fields, taken on the window thread; from any thread.
std::optional<HostFields> selectedHostFields(platform::Container* tree);

// The first drive or directory below `start` (the whole tree when nullptr) whose
// path equals `path`, depth first in pre-order. Every entry on the way to it is
// expanded; the match itself is not.
LocalDirRecord* findLocalDirRecord(platform::Container* tree, LocalDirRecord* start,
                                   std::string_view path);
