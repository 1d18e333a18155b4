#include "local/local_commands.h"
#include "local/local_strings.h"
#include "local/records.h"
#include "local/tree_walk.h"
#include "platform/dialog.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

#include <string>
#include <sys/stat.h>

namespace {

std::uint32_t nameEntry(const platform::Dialog*) {
    return ID_NEW_DIRECTORY_NAME;
}

// Creates the directory below the selected tree entry. False (and the dialog stays
// open) when it could not be created.
bool createDirectory(platform::Dialog* dialog, MainWindowData* data, LocalDirRecord* parent) {
    const std::string name = dialog->controlText(ID_NEW_DIRECTORY_NAME);
    // The root stands for no directory, so there is nothing to create the name in.
    bool created = false;
    std::string path;
    if (parent->kind() != LOCAL_ROOT) {
        path = parent->path();
        if (!path.ends_with('/')) {
            path += '/';
        }
        path += name;
        // A path the tree could not hold is refused rather than shortened.
        created = path.size() <= LOCAL_PATH_LIMIT && ::mkdir(path.c_str(), 0777) == 0;
    }
    if (!created) {
        platform::ToolkitMessageBox(dialog, processValues().ResourceModule, STR_TITLE,
                                    STR_DIRECTORY_NOT_CREATED,
                                    platform::MB_OK | platform::MB_ERROR);
        return false;
    }
    data->LocalTree->insertRecord(
        std::make_unique<LocalDirRecord>(name, std::move(path), LOCAL_DIRECTORY), parent, true);
    return true;
}

// OK: creates the directory below the selected tree entry, if one still is.
bool acceptNewDirectory(platform::Dialog* dialog, MainWindowData* data) {
    auto* parent = dynamic_cast<LocalDirRecord*>(data->LocalTree->firstSelected());
    return !parent || createDirectory(dialog, data, parent);
}

} // namespace

void newDirectoryCommand(MainWindowData* data) {
    if (!data->LocalTree->firstSelected()) {
        return;
    }
    const ProcessValues& values = processValues();
    platform::dialogBox(values.FrameWindow, newDirectoryDialogProc, values.ResourceModule,
                        DLG_NEW_DIRECTORY, data);
}

platform::MsgParam newDirectoryDialogProc(platform::WindowHandle window, platform::MsgId id,
                                          platform::MsgParam mp1, platform::MsgParam mp2) {
    static constexpr EntryDialog kind{nameEntry, acceptNewDirectory};
    return entryDialogProc(kind, window, id, mp1, mp2);
}
