#pragma once
// Replacing a file safely: the new content goes to a temporary file in the same
// directory (created with mode 0600) and is renamed over the old file only when it
// was written completely, so a failed write never destroys the old file.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes the file in one step; false (old file untouched) on any failure.
bool writeFileAtomically(const std::string& path, std::string_view content);

// Two or more files that change together: all are written to temporary files first
// and renamed only when every one of them could be written.
bool writeFilesAtomically(const std::vector<std::pair<std::string, std::string>>& files);

// Creates the directories leading to path that are missing, each private to
// the user (mode 0700): where the profile, the password key and the trusted
// servers live.
void makePrivateParentDirectories(const std::string& path);

} // namespace platform
