/*
 * Fills the toolkit header from the process values and runs the shared procedure of single-entry
 * dialogs. At WM_INITDLG, entryDialogProc sets up the window data and the main window's data, then
 * lets the caller's fill put in a starting text. OK stays enabled only while the entry, whose id
 * comes from kind.entry, holds text. OK is passed on only when kind.accept agrees.
 */
#include "shell/dialog_header.h"

#include "shell/process_values.h"

#include <cstring>

void fillDialogHeader(platform::DialogHeader& header, std::uint32_t confirmId) {
    ProcessValues& values = processValues();
    std::strncpy(header.AppName, AppName, sizeof header.AppName - 1);
    header.profile = values.Profile;
    header.module = values.ResourceModule;
    header.frame = values.FrameWindow;
    header.SharedWord = &values.ToolkitSharedWord;
    header.two = 2;
    header.ConfirmId = confirmId;
}

namespace {

void enableOkByEntry(const EntryDialog& kind, platform::Dialog* dialog) {
    dialog->enableControl(platform::DID_OK, !dialog->controlText(kind.entry(dialog)).empty());
}

} // namespace

platform::MsgParam entryDialogProc(const EntryDialog& kind, platform::WindowHandle window,
                                   platform::MsgId id, platform::MsgParam mp1,
                                   platform::MsgParam mp2) {
    auto* dialog = dynamic_cast<platform::Dialog*>(window);
    if (!dialog) {
        return 0;
    }
    switch (id) {
    case platform::WM_INITDLG: {
        MainWindowDialogData* own = startMainWindowDialog(dialog, platform::DID_OK, mp2);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        if (kind.fill && own->data) {
            kind.fill(dialog, own->data);
        }
        enableOkByEntry(kind, dialog);
        return result;
    }
    case platform::WM_CONTROL:
        // The low word of mp1 is the control id and the high word the notification, so every edit
        // of the entry checks OK again.
        if ((mp1 & 0xFFFF) == kind.entry(dialog) && (mp1 >> 16) == platform::EN_CHANGE) {
            enableOkByEntry(kind, dialog);
        }
        break;
    case platform::WM_COMMAND:
        if ((mp1 & 0xFFFF) == platform::DID_OK) {
            const auto* own = static_cast<const MainWindowDialogData*>(dialog->userPointer());
            if (own && own->data && !kind.accept(dialog, own->data)) {
                // Returning 0 without calling the default procedure keeps the dialog open when
                // accept refuses.
                return 0;
            }
        }
        break;
    default:
        break;
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}
