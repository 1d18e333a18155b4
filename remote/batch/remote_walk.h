#pragma once
// The walk of remote directory trees: each directory is entered, listed once
// and handed to a visitor with its files, parents before their children.
//
// Every name comes from the server and is checked as the file lists check it
// (no "/", no control character, never "." or ".."), at every level. Links
// are followed, but never back into a directory the walk has been in: a
// directory is known by the path the server names after entering it, and a
// link by the path it points to; a depth limit stops what neither catches.

#include "remote/batch/tree_visitor.h"
#include "remote/listing_parser.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RemoteWalkSettings {
    BatchLogin login;
    // The walk moves the connection the program shares: its directory cache
    // follows (nullptr: no cache to keep).
    MainWindowData* data = nullptr;
    std::function<bool()> cancelled;
    // false: a link is handed on as a file (it is deleted, not walked).
    bool followLinks = true;
};

// The absolute path of a remote directory given as the program keeps it (empty
// or relative: below the login's directory). 0, or the library's error code.
std::uint32_t absoluteRemoteDirectory(const RemoteWalkSettings& settings,
                                      const std::string& directory, std::string& absolute);

// A listed entry's date and time in seconds since the epoch (taken as UTC, as
// servers list them); 0 when the line gave none.
std::int64_t listingSeconds(const ListingEntry& entry);

// Enters the absolute directory and reads its entries, hidden ones too (never
// "." or ".."). 0, or the library's error code.
std::uint32_t readRemoteDirectory(const RemoteWalkSettings& settings, const std::string& path,
                                  std::vector<ListingEntry>& entries);

// Walks the entries picked in the absolute directory root: a file is handed
// on as it is, a directory with its whole tree. Stops early on a cancel.
void walkRemoteTrees(const RemoteWalkSettings& settings, const std::string& root,
                     const std::vector<BatchEntry>& entries, TreeVisitor& visitor);
