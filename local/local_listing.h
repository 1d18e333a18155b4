#pragma once
// LocalFiles' fill: the way up, the subdirectories and the plain files of the
// directory selected in LocalTree.

#include "local/record_batch.h"
#include "local/records.h"
#include "shell/main_window_data.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

// Worker of UM_REFRESH view code 1. It also clears the directory of the partial
// files of downloads that nobody resumed for StalePartialSeconds.
void listLocalDirectory(MainWindowData* data);
inline constexpr std::int64_t StalePartialSeconds = 7 * 24 * 3600;

// Appends a record for every file and subdirectory of the directory (empty: the
// current directory of the process) in the order the file system returns them:
// regular files and directories, and links to them with the target's details (a
// link to a directory is a directory row); a link that leads nowhere is a file
// with zero date, time and size. Names beginning with "." are left out, as is
// everything else. Ends early as soon as `stop` (when given) turns nonzero.
// False when the directory cannot be read.
bool appendDirectoryEntries(const std::string& directory, RecordBatch& batch,
                            const std::atomic<std::uint32_t>* stop = nullptr);

// The local date and time of a moment, to the second.
void toRecordDateTime(std::time_t when, platform::CDate& date, platform::CTime& time);
