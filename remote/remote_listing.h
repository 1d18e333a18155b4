#pragma once
// RemoteFiles' fill: the files of the remote directory of the entry selected in
// the host tree; the directories of that listing join the host tree below it.

#include "hostdir/host_record.h"
#include "shell/main_window_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Worker of UM_REFRESH view code 2.
void listRemoteDirectory(MainWindowData* data);

// The entry whose directory RemoteFiles shows (the last listing started), with
// its fields as they were then; nothing before the first listing. Window thread.
struct ListedRemoteDirectory {
    platform::RecordRef entry;
    HostFields fields;
};
const std::optional<ListedRemoteDirectory>& listedRemoteDirectory();

// The remote path of a subdirectory of an entry: its directory, "/" and the name
// (an empty directory gives the name alone, one that ends with "/" no second one).
std::string remoteSubdirectoryPath(std::string_view remoteDir, std::string_view name);

// This year, which dates the listing lines that show a time of day instead.
std::uint16_t currentYear();

// A fresh, empty file for a listing, created exclusively in the temporary
// directory; empty when none could be made. The caller removes it.
std::string makeListingFile();
