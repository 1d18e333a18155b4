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
// trees. The scope's field shows each path as it goes and how it ended.
// refusedAsEmpty: why the server would not remove the picked directory as an
// empty one; when nothing lies in it after all, that refusal is the answer
// and nothing is asked.
TreeDeleteResult deleteRemoteTrees(MainWindowData* data, WorkerScope& scope, const HostFields& host,
                                   const std::string& directory,
                                   const std::vector<BatchEntry>& entries,
                                   const std::optional<BatchFailure>& refusedAsEmpty = {});

// The question before the delete; the counts are of what lies below the
// picked entries.
std::string treeDeleteQuestion(const std::vector<BatchEntry>& entries, std::size_t files,
                               std::size_t folders);
