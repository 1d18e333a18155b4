/*
 * Opens the main help panel and the About dialog. The dialog procedure sets itself up on
 * WM_INITDLG: it allocates its window data, fills the header with DID_OK and appends the build
 * version to the label's own text. Every message, that one included, then goes on to the toolkit's
 * default procedure.
 */
#include "ui/help_about.h"

#include "platform/dialog.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"

namespace {

struct AboutDialogData {
    platform::DialogHeader header;
};

platform::MsgParam aboutDialogProc(platform::WindowHandle window, platform::MsgId id,
                                   platform::MsgParam mp1, platform::MsgParam mp2) {
    if (id == platform::WM_INITDLG) {
        auto* dialog = static_cast<platform::Dialog*>(window);
        auto* own = dialog->allocWindowData<AboutDialogData>();
        fillDialogHeader(own->header, platform::DID_OK);
        // The version the program was built as.
        dialog->setControlText(ABOUT_VERSION_LABEL,
                               dialog->controlText(ABOUT_VERSION_LABEL) + " " + QORFTP_VERSION);
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}

} // namespace

void showHelp(MainWindowData*) {
    // Without a help instance the command does nothing.
    if (platform::HelpInstance* help = processValues().HelpInstance) {
        help->displayHelp(HELP_MAIN_PANEL);
    }
}

void showAbout(MainWindowData*) {
    platform::dialogBox(processValues().FrameWindow, aboutDialogProc,
                        processValues().ResourceModule, DLG_ABOUT, nullptr);
}
