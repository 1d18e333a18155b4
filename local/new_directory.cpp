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

struct NewDirectoryWindowData {
    platform::DialogHeader header;
    MainWindowData* data = nullptr;
};

void enableOkByName(platform::Dialog* dialog) {
    dialog->enableControl(platform::DID_OK, !dialog->controlText(ID_NEW_DIRECTORY_NAME).empty());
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
    auto* dialog = dynamic_cast<platform::Dialog*>(window);
    if (!dialog) {
        return 0;
    }
    switch (id) {
    case platform::WM_INITDLG: {
        auto* windowData = dialog->allocWindowData<NewDirectoryWindowData>();
        fillDialogHeader(windowData->header, platform::DID_OK);
        windowData->data = platform::fromParam<MainWindowData>(mp2);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        enableOkByName(dialog);
        return result;
    }
    case platform::WM_CONTROL:
        if ((mp1 & 0xFFFF) == ID_NEW_DIRECTORY_NAME && (mp1 >> 16) == platform::EN_CHANGE) {
            enableOkByName(dialog);
        }
        break;
    case platform::WM_COMMAND:
        if ((mp1 & 0xFFFF) == platform::DID_OK) {
            auto* windowData = static_cast<NewDirectoryWindowData*>(dialog->userPointer());
            MainWindowData* data = windowData ? windowData->data : nullptr;
            auto* parent =
                data ? dynamic_cast<LocalDirRecord*>(data->LocalTree->firstSelected()) : nullptr;
            if (parent && !createDirectory(dialog, data, parent)) {
                return 0;
            }
        }
        break;
    default:
        break;
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}
