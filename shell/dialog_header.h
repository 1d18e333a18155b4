#pragma once
// Fills the toolkit header at the start of a dialog's window data, and the
// parts the dialogs opened on the main window's data share: their window
// data, its start, and the whole procedure of a dialog around one text entry.

#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "shell/main_window_data.h"

#include <cstdint>

void fillDialogHeader(platform::DialogHeader& header, std::uint32_t confirmId);

// The window data of a dialog opened with the main window's data as its
// parameter; a dialog that keeps more derives from it.
struct MainWindowDialogData {
    platform::DialogHeader header; // first: the toolkit reads it there
    MainWindowData* data = nullptr;
};

// At WM_INITDLG: the dialog's window data, its header filled for the confirm
// button and the main window's data taken from mp2.
template <typename Own = MainWindowDialogData>
Own* startMainWindowDialog(platform::Dialog* dialog, std::uint32_t confirmId,
                           platform::MsgParam mp2) {
    auto* own = dialog->allocWindowData<Own>();
    fillDialogHeader(own->header, confirmId);
    own->data = platform::fromParam<MainWindowData>(mp2);
    return own;
}

// A dialog around one text entry: OK is enabled only while the entry holds
// text, and OK goes through the dialog's own check, which keeps the dialog
// open when it refuses.
struct EntryDialog {
    // The entry's control id (a procedure may serve several templates).
    std::uint32_t (*entry)(const platform::Dialog* dialog);
    bool (*accept)(platform::Dialog* dialog, MainWindowData* data);
    // At WM_INITDLG after the toolkit's own start, when the entry starts
    // with a text; may be left empty.
    void (*fill)(platform::Dialog* dialog, MainWindowData* data) = nullptr;
};

platform::MsgParam entryDialogProc(const EntryDialog& kind, platform::WindowHandle window,
                                   platform::MsgId id, platform::MsgParam mp1,
                                   platform::MsgParam mp2);
