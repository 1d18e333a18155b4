#pragma once
// Deleting remote folders with everything in them, as the program asks for
// it: the trees are read first, the user is asked with what they hold ("the
// folder "site" and its 12 files and 3 folders"), then everything goes,
// deepest first, and the first refusal stops it and is named.

#include "hostdir/host_record.h"
#include "remote/batch/batch_request.h"
#include "shell/main_window_data.h"

#include <optional>
#include <string>
#include <vector>

class WorkerScope;

enum class TreeDeleteResult { Deleted, Declined, Failed };

// On a worker: deletes the entries picked in the host's remote directory
// `directory` (empty or relative: below the login's directory) with their
// trees. The scope's field shows each path as it goes and how it ended. A
// single directory is asked about as "Remove the remote directory … and its
// 12 files and 3 folders?", several entries with their number.
TreeDeleteResult deleteRemoteTrees(MainWindowData* data, WorkerScope& scope, const HostFields& host,
                                   const std::string& directory,
                                   const std::vector<BatchEntry>& entries);

// The question before deleting several entries; the counts are of what lies
// below them.
std::string treeDeleteQuestion(const std::vector<BatchEntry>& entries, std::size_t files,
                               std::size_t folders);

// Remote › Delete on a selection that holds directories: the selected rows go
// with their trees, after the question with the counts. A selection of files
// only is deleted as before.
void deleteRemoteSelection(MainWindowData* data);
void deleteRemoteSelectionCommand(MainWindowData* data);
