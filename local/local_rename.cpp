#include "local/local_commands.h"
#include "local/local_strings.h"
#include "local/records.h"
#include "local/tree_sync.h"
#include "local/tree_walk.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <cstdio>
#include <fcntl.h>
#include <string>

namespace {

// One name inside the listed directory: nothing that leads elsewhere.
bool isLocalName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace

bool renameLocalRow(MainWindowData* data, platform::ContainerRecord* record,
                    std::string_view newName) {
    auto* row = dynamic_cast<FileRecord*>(record);
    if (!row || row->isParentRow() || newName == row->name) {
        return false;
    }
    // The rows are those of the last listing, whose directory is LocalTitle.
    std::string directory = data->LocalTitle;
    if (!directory.empty() && !directory.ends_with('/')) {
        directory += '/';
    }
    const std::string from = directory + row->name;
    const std::string to = directory + std::string(newName);
    const std::string text = loadString(STR_RENAMING_LOCAL) + row->name;
    setStatusText(STATUS_LOCAL, text);
    // Never over another file or directory: that one would be lost unasked.
    if (!isLocalName(newName) || to.size() > LOCAL_PATH_LIMIT ||
        ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        setStatusText(STATUS_LOCAL, text + loadString(STR_FAILURE));
        return false;
    }
    setStatusText(STATUS_LOCAL, text + loadString(STR_SUCCESS));
    row->name = std::string(newName);
    data->LocalFiles->invalidate();
    if (row->directory) {
        // The tree's record of the listed directory takes the new name below it.
        auto* listed = dynamic_cast<LocalDirRecord*>(data->LocalTree->firstSelected());
        if (listed && listed->path() == data->LocalTitle) {
            refreshExpandedDirectory(data, listed);
        }
    }
    return true;
}
