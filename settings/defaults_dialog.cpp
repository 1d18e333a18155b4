// The defaults dialog: the user id, password and account a new host starts with,
// and whether deleting a local directory takes its contents along.

#include "settings/settings_commands.h"

#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "settings/password_notice.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"

#include <cstring>

namespace {

// Per-dialog data allocated at WM_INITDLG; on OK it leads back to the MainWindowData whose fields
// are changed.
struct DefaultsDialogData {
    platform::DialogHeader header;
    MainWindowData* data = nullptr;
};

// Copies at most 259 characters and always terminates, so longer text is cut short rather than
// running past the 260-byte field.
void copyText(char (&field)[260], const std::string& text) {
    std::strncpy(field, text.c_str(), sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

platform::MsgParam defaultsDialogProc(platform::WindowHandle window, platform::MsgId id,
                                      platform::MsgParam mp1, platform::MsgParam mp2) {
    auto* dialog = static_cast<platform::Dialog*>(window);
    if (id == platform::WM_INITDLG) {
        auto* own = dialog->allocWindowData<DefaultsDialogData>();
        fillDialogHeader(own->header, platform::DID_OK);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        own->data = platform::fromParam<MainWindowData>(mp2);
        dialog->setControlText(ID_DEFAULT_USERID, own->data->UserId);
        dialog->setControlText(ID_DEFAULT_PASSWORD, own->data->Password);
        dialog->setControlText(ID_DEFAULT_ACCOUNT, own->data->Account);
        // Exactly one of the two choices is checked, picked from DeleteContents.
        dialog->setChecked(
            own->data->DeleteContents ? ID_DELETE_WITH_CONTENTS : ID_DELETE_WITHOUT_CONTENTS, true);
        return result;
    }
    if (id == platform::WM_COMMAND && (mp1 & 0xFFFF) == platform::DID_OK) {
        auto* own = static_cast<DefaultsDialogData*>(dialog->userPointer());
        copyText(own->data->UserId, dialog->controlText(ID_DEFAULT_USERID));
        copyText(own->data->Password, dialog->controlText(ID_DEFAULT_PASSWORD));
        // This is called after the new password is in place, so any status-line notice concerns
        // what was just typed.
        checkPasswordCanBeStored(own->data, own->data->Password);
        copyText(own->data->Account, dialog->controlText(ID_DEFAULT_ACCOUNT));
        // Only the "with contents" button is read; any other state stores 0.
        own->data->DeleteContents = dialog->isChecked(ID_DELETE_WITH_CONTENTS) ? 1 : 0;
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}

} // namespace

void openDefaultsDialog(MainWindowData* data) {
    platform::dialogBox(processValues().FrameWindow, defaultsDialogProc,
                        processValues().ResourceModule, DLG_DEFAULTS, data);
}
