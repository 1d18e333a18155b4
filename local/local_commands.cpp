#include "local/local_commands.h"

#include "local/local_strings.h"
#include "local/records.h"
#include "shell/confirm.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <filesystem>
#include <string>
#include <unistd.h>

void refreshLocalFilesCommand(MainWindowData* data) {
    if (data->LocalTree->firstSelected()) {
        postToClient(UM_REFRESH, VIEW_LOCAL_FILES, 0);
    }
}

DirectoryContents countLocalContents(const std::string& path) {
    namespace fs = std::filesystem;
    DirectoryContents contents;
    std::error_code error;
    // Links are counted as the files they are, never followed, as the deletion
    // takes them.
    for (fs::recursive_directory_iterator
             it(path, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            ++contents.folders;
        } else {
            ++contents.files;
        }
    }
    return contents;
}

void deleteDirectoryCommand(MainWindowData* data) {
    auto* selected = dynamic_cast<LocalDirRecord*>(data->LocalTree->firstSelected());
    // Volumes and the root are never deleted.
    if (!selected || selected->kind() != LOCAL_DIRECTORY) {
        return;
    }
    const std::string path = selected->path();
    // The question names what goes with the directory; without the contents
    // setting nothing but an empty directory can go.
    DirectoryContents contents;
    if (data->SecurityOn.load() != 0 && data->DeleteContents.load() != 0) {
        contents = countLocalContents(path);
    }
    if (!confirmedDirectoryDeletion(data, processValues().FrameWindow, STR_CONFIRM_DELETE_DIRECTORY,
                                    path, contents)) {
        return;
    }
    std::string status = loadString(STR_DELETE_DIRECTORY);
    if (platform::ToolkitRemoveDirectory(path.c_str(), data->DeleteContents.load(), 1) == 1) {
        // The question ran a modal loop; remove the record only while it is still the
        // selected one (the pointer is not looked into before that is known).
        if (data->LocalTree->firstSelected() == selected) {
            data->LocalTree->removeRecord(selected);
        }
        status += loadString(STR_SUCCESS);
    } else {
        status += loadString(STR_FAILURE);
    }
    setStatusText(STATUS_LOCAL, status);
}

void deleteLocalFilesCommand(MainWindowData* data) {
    if (!data->LocalTree->firstSelected() || !hasSelectedFileRow(data->LocalFiles)) {
        return;
    }
    if (!confirmed(data, processValues().FrameWindow, STR_CONFIRM_DELETE_FILES)) {
        return;
    }
    const std::string prefix = loadString(STR_DELETE_FILES);
    const std::string success = loadString(STR_SUCCESS);
    const std::string failure = loadString(STR_FAILURE);
    // The files are those of the last listing, whose directory is LocalTitle
    // (empty: the current directory), wherever the tree's selection is now.
    std::string directory = data->LocalTitle;
    if (!directory.empty() && !directory.ends_with('/')) {
        directory += '/';
    }
    platform::Container* files = data->LocalFiles;
    for (platform::ContainerRecord* record = files->firstSelected(); record;) {
        const FileRecord* file = asFileRow(record);
        if (!file) {
            record = files->nextSelected(record);
            continue;
        }
        const std::string text = prefix + file->name;
        setStatusText(STATUS_LOCAL, text);
        // unlink, not remove: deleting a file never takes a directory of the same name.
        if (::unlink((directory + file->name).c_str()) != 0) {
            setStatusText(STATUS_LOCAL, text + failure);
            return;
        }
        setStatusText(STATUS_LOCAL, text + success);
        platform::ContainerRecord* next = files->nextSelected(record);
        files->removeRecord(record);
        record = next;
    }
}
