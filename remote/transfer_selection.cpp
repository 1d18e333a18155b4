#include "remote/transfer_selection.h"

#include "hostdir/host_lookup.h"
#include "local/records.h"
#include "platform/window_system.h"
#include "remote/remote_strings.h"

std::optional<std::string> selectedLocalDirectory(MainWindowData* data) {
    const auto* dir = data->LocalTree
                          ? dynamic_cast<const LocalDirRecord*>(data->LocalTree->firstSelected())
                          : nullptr;
    // The tree's root stands for all volumes and is no place to put a file.
    if (!dir || (dir->kind() != LOCAL_DRIVE && dir->kind() != LOCAL_DIRECTORY) ||
        dir->path().empty()) {
        return std::nullopt;
    }
    return dir->path();
}

TransferSelection readTransferSelection(MainWindowData* data, platform::Container* files) {
    TransferSelection selection;
    platform::onWindowThread([&] {
        if (const HostRecord* entry = selectedHostRecord(data->HostTree)) {
            selection.host = entry->fields();
        }
        selection.localDirectory = selectedLocalDirectory(data);
        if (!files) {
            return;
        }
        for (platform::ContainerRecord* record = files->firstSelected(); record;
             record = files->nextSelected(record)) {
            if (const FileRecord* file = asFileRow(record)) {
                selection.fileNames.push_back(file->name);
                selection.fileSizes.push_back(file->size);
            }
        }
    });
    return selection;
}

std::uint32_t selectionProblem(bool hasHost, bool hasLocalDirectory, bool hasFiles) {
    if (!hasHost) {
        return STR_NO_HOST_SELECTED;
    }
    if (!hasLocalDirectory) {
        return STR_NO_LOCAL_DIRECTORY;
    }
    return hasFiles ? 0 : STR_NO_FILES_SELECTED;
}

std::uint32_t selectionProblem(const TransferSelection& selection) {
    return selectionProblem(selection.host.has_value(), selection.localDirectory.has_value(),
                            !selection.fileNames.empty());
}

std::string localFilePath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += name;
    return path;
}
