#pragma once
// The directory LocalFiles lists is watched: when an entry in it is made,
// removed or renamed, or the directory itself goes, the client window hears
// UM_LOCAL_DIRECTORY_CHANGED and lists it again once the changes rest.
// Window thread.

#include <string>

// Watches this directory instead of the one before (empty: none).
void watchListedDirectory(const std::string& directory);
// Ends the watch (the window closes).
void stopWatchingListedDirectory();
