// The frame's own dialogs: which parts of the frame are shown, and which tool-bar
// rows stand on the bar. Both change the frame at once and are remembered in the
// profile when the frame is detached.

#include "platform/frame.h"
#include "platform/resources.h"
#include "platform/toolkit.h"

namespace platform {

namespace {

constexpr std::uint32_t StringFrameTitle = 0x7F00;
constexpr std::uint32_t StringShowToolBar = 0x7F01;
constexpr std::uint32_t StringShowStatusLine = 0x7F02;
constexpr std::uint32_t StringToolBarTitle = 0x7F03;
constexpr std::uint32_t StringOk = 0x7F04;
constexpr std::uint32_t StringCancel = 0x7F05;
constexpr std::uint32_t StringShowQuickConnect = 0x869;

constexpr std::uint32_t ControlToolBar = ID_SHOW_TOOLBAR;
constexpr std::uint32_t ControlStatusLine = ID_SHOW_STATUS_LINE;
constexpr std::uint32_t FirstRowControl = ID_FIRST_TOOLBAR_ROW;

// Loads the string from the frame's resource module. With no module, or an empty result, the given
// fallback is used.
std::string text(const Frame* frame, std::uint32_t id, const char* fallback) {
    const ResourceModule* module = frame->frameInfo().module;
    std::string loaded = module ? module->loadString(id) : std::string();
    return loaded.empty() ? fallback : loaded;
}

// OK is the default button, pressed by Enter. Both buttons are appended after the dialog's other
// controls.
void addButtons(DialogTemplate& t, const Frame* frame) {
    Control ok;
    ok.kind = ControlKind::Button;
    ok.id = DID_OK;
    ok.text = text(frame, StringOk, "OK");
    ok.isDefault = true;
    Control cancel;
    cancel.kind = ControlKind::Button;
    cancel.id = DID_CANCEL;
    cancel.text = text(frame, StringCancel, "Cancel");
    t.controls.push_back(ok);
    t.controls.push_back(cancel);
}

// Window data shared by both dialogs, allocated zero-filled and freed with the dialog.
struct FrameDialogData {
    DialogHeader header;
    Frame* frame = nullptr;
};

// Runs on WM_INITDLG. The frame arrives as the creation parameter in mp2, and the data becomes the
// dialog's user pointer, which later messages read back.
FrameDialogData* setUp(WindowHandle window, MsgParam mp2) {
    auto* dialog = static_cast<Dialog*>(window);
    auto* data = dialog->allocWindowData<FrameDialogData>();
    data->header.ConfirmId = DID_OK;
    data->frame = fromParam<Frame>(mp2);
    return data;
}

MsgParam frameSettingsProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    auto* dialog = static_cast<Dialog*>(window);
    if (id == WM_INITDLG) {
        FrameDialogData* data = setUp(window, mp2);
        dialog->setChecked(ControlToolBar, data->frame->toolBarShown());
        dialog->setChecked(ControlStatusLine, data->frame->statusLineShown());
        dialog->setChecked(ID_SHOW_QUICK_CONNECT, data->frame->quickConnectShown());
        return 0;
    }
    // Only OK writes to the frame; a cancel leaves it unchanged. Each setter saves the preferences
    // and tells the observer, and every message then goes on to ToolkitDefDlgProc.
    if (id == WM_COMMAND && (mp1 & 0xFFFF) == DID_OK) {
        auto* data = static_cast<FrameDialogData*>(dialog->userPointer());
        data->frame->setToolBarShown(dialog->isChecked(ControlToolBar));
        data->frame->setStatusLineShown(dialog->isChecked(ControlStatusLine));
        data->frame->setQuickConnectShown(dialog->isChecked(ID_SHOW_QUICK_CONNECT));
    }
    return ToolkitDefDlgProc(window, id, mp1, mp2);
}

MsgParam toolBarProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    auto* dialog = static_cast<Dialog*>(window);
    if (id == WM_INITDLG) {
        FrameDialogData* data = setUp(window, mp2);
        const auto& rows = data->frame->toolBar();
        // Row i of the table maps to control FirstRowControl + i. A check box therefore keeps its
        // row's index even when separators before it have none.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            dialog->setChecked(FirstRowControl + static_cast<std::uint32_t>(i), rows[i].flag != 0);
        }
        return 0;
    }
    if (id == WM_COMMAND && (mp1 & 0xFFFF) == DID_OK) {
        auto* data = static_cast<FrameDialogData*>(dialog->userPointer());
        const std::size_t count = data->frame->toolBar().size();
        for (std::size_t i = 0; i < count; ++i) {
            const auto controlId = FirstRowControl + static_cast<std::uint32_t>(i);
            // Separators and the customize button have no check box, so they are skipped and keep
            // their flag. For example, with a separator at row 2, control FirstRowControl + 2 does
            // not exist.
            if (dialog->control(controlId)) {
                data->frame->setToolBarFlag(i, dialog->isChecked(controlId) ? 1 : 0);
            }
        }
    }
    return ToolkitDefDlgProc(window, id, mp1, mp2);
}

// An unknown command is shown by its hex number, 0x123 giving "0x123", so its check box never has
// a blank label.
std::string commandName(const Frame* frame, std::uint32_t command) {
    if (std::string name = frame->commandName(command); !name.empty()) {
        return name;
    }
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "0x%X", command);
    return fallback;
}

} // namespace

// Returns at once for a null frame. The check boxes run in the order tool bar, quick connect,
// status line, and the frame itself is passed as the creation parameter.
void FrameServiceCommand(Frame* frame) {
    if (!frame) {
        return;
    }
    DialogTemplate t;
    t.title = text(frame, StringFrameTitle, "Window");
    Control toolBar;
    toolBar.kind = ControlKind::CheckBox;
    toolBar.id = ControlToolBar;
    toolBar.text = text(frame, StringShowToolBar, "Show the tool bar");
    Control statusLine = toolBar;
    statusLine.id = ControlStatusLine;
    statusLine.text = text(frame, StringShowStatusLine, "Show the status line");
    Control quickConnect = toolBar;
    quickConnect.id = ID_SHOW_QUICK_CONNECT;
    quickConnect.text = text(frame, StringShowQuickConnect, "Show the quick connect bar");
    t.controls = {toolBar, quickConnect, statusLine};
    addButtons(t, frame);
    runDialog(frame, frameSettingsProc, t, frame);
}

// Builds one check box per row the user may move, labelled with the command's name, and runs the
// dialog modally on the frame.
void ToolBarCustomize(Frame* frame) {
    if (!frame) {
        return;
    }
    DialogTemplate t;
    t.title = text(frame, StringToolBarTitle, "Tool bar");
    const auto& rows = frame->toolBar();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Separators and the tool bar's own button always keep their place.
        if (rows[i].command == 0 ||
            static_cast<std::uint32_t>(rows[i].command) == TOOLBAR_CUSTOMIZE_COMMAND) {
            continue;
        }
        Control row;
        row.kind = ControlKind::CheckBox;
        row.id = FirstRowControl + static_cast<std::uint32_t>(i);
        row.text = commandName(frame, static_cast<std::uint32_t>(rows[i].command));
        t.controls.push_back(row);
    }
    addButtons(t, frame);
    runDialog(frame, toolBarProc, t, frame);
}

} // namespace platform
