#include "hostdir/host_dialogs.h"
#include "shell/command_ids.h"

#include "hostdir/host_commands.h"
#include "hostdir/host_lookup.h"
#include "hostdir/host_record.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "settings/password_notice.h"
#include "shell/dialog_header.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

namespace {

// Window data of both dialogs: the toolkit's header, then the main window's data
// as the header's user pointer.
struct HostDialogData {
    platform::DialogHeader header;
    MainWindowData* data = nullptr;
};

struct HostEntryControl {
    std::uint32_t id;
    std::string HostFields::*field;
};

// The host dialog's entry fields in the order they are read at OK.
constexpr std::array<HostEntryControl, 8> HostEntries = {{
    {ID_HOST_NAME, &HostFields::name},
    {ID_HOST_HOSTNAME, &HostFields::hostName},
    {ID_HOST_REMOTEDIR, &HostFields::remoteDir},
    {ID_HOST_PATTERN, &HostFields::filePattern},
    {ID_HOST_LOCALDIR, &HostFields::localDir},
    {ID_HOST_USERID, &HostFields::userId},
    {ID_HOST_PASSWORD, &HostFields::password},
    {ID_HOST_ACCOUNT, &HostFields::account},
}};

// A typed text holds no ";" (the files' separator) and no line break (which would
// also end an FTP command early). The writer escapes both only for names that come
// from servers. A password is stored protected, so a ";" in it is allowed.
bool refusedText(std::string_view text, bool semicolonAllowed) {
    return text.find_first_of(semicolonAllowed ? "\r\n" : ";\r\n") != std::string_view::npos;
}

// Sets up the window data; the default procedure's answer to WM_INITDLG is the dialog's.
platform::MsgParam startDialog(platform::Dialog* dialog, platform::MsgId id, platform::MsgParam mp1,
                               platform::MsgParam mp2) {
    auto* windowData = dialog->allocWindowData<HostDialogData>();
    fillDialogHeader(windowData->header, platform::DID_OK);
    const platform::MsgParam result = platform::ToolkitDefDlgProc(dialog, id, mp1, mp2);
    windowData->data = platform::fromParam<MainWindowData>(mp2);
    return result;
}

MainWindowData* dialogMainData(platform::Dialog* dialog) {
    auto* windowData = static_cast<HostDialogData*>(dialog->userPointer());
    return windowData ? windowData->data : nullptr;
}

HostRecord* selectedEntry(MainWindowData* data) {
    return data ? selectedHostRecord(data->HostTree) : nullptr;
}

bool editMode(MainWindowData* data) {
    return data && data->HostDialogMode == CMD_EDIT_HOST_ENTRY;
}

std::uint16_t notificationCode(platform::MsgParam mp1) {
    return static_cast<std::uint16_t>(mp1 >> 16);
}
std::uint32_t controlId(platform::MsgParam mp1) {
    return static_cast<std::uint32_t>(mp1 & 0xFFFF);
}

// Host dialog ----------------------------------------------------------------

// OK needs text in at least one field and no refused character in any.
bool updateHostOk(platform::Dialog* dialog) {
    bool anyText = false;
    bool refused = false;
    for (const HostEntryControl& entry : HostEntries) {
        const std::string text = dialog->controlText(entry.id);
        anyText = anyText || !text.empty();
        refused = refused || refusedText(text, entry.id == ID_HOST_PASSWORD);
    }
    dialog->setControlText(ID_HOST_HINT,
                           refused ? loadString(STR_HOST_TEXT_REFUSED) : std::string());
    const bool acceptable = anyText && !refused;
    dialog->enableControl(platform::DID_OK, acceptable);
    return acceptable;
}

void showHostFields(platform::Dialog* dialog, const HostFields& fields) {
    for (const HostEntryControl& control : HostEntries) {
        dialog->setControlText(control.id, fields.*control.field);
    }
    dialog->setChecked(fields.transferMode != 0 ? ID_HOST_BINARY : ID_HOST_ASCII, true);
}

void readHostFields(platform::Dialog* dialog, HostFields& fields) {
    for (const HostEntryControl& control : HostEntries) {
        fields.*control.field = limitHostText(dialog->controlText(control.id));
    }
    fields.transferMode = dialog->isChecked(ID_HOST_BINARY) ? 1 : 0;
}

void initHostDialog(platform::Dialog* dialog, MainWindowData* data) {
    std::uint32_t title = STR_NEW_HOST_TITLE;
    if (editMode(data)) {
        title = STR_EDIT_HOST_TITLE;
        if (const HostRecord* entry = selectedEntry(data)) {
            showHostFields(dialog, *entry);
        }
    } else if (data) {
        dialog->setControlText(ID_HOST_USERID, data->UserId);
        dialog->setControlText(ID_HOST_PASSWORD, data->Password);
        dialog->setControlText(ID_HOST_ACCOUNT, data->Account);
        dialog->setChecked(ID_HOST_BINARY, true);
    }
    dialog->setTitle(limitHostText(loadString(title)));
    updateHostOk(dialog);
}

// The desktop's directory chooser, opened at the local directory typed so far,
// fills the field; a Cancel leaves it as it was. A path longer than the field
// holds is refused rather than cut into the path of another directory.
void browseLocalDirectory(platform::Dialog* dialog) {
    const std::optional<std::string> chosen = platform::ToolkitChooseDirectory(
        dialog, processValues().ResourceModule, STR_CHOOSE_LOCAL_DIR_TITLE,
        dialog->controlText(ID_HOST_LOCALDIR));
    if (!chosen) {
        return;
    }
    if (chosen->size() > HostTextLimit) {
        dialog->setControlText(ID_HOST_HINT, loadString(STR_CHOSEN_DIR_TOO_LONG));
        return;
    }
    dialog->setControlText(ID_HOST_LOCALDIR, *chosen);
    updateHostOk(dialog);
}

void applyHostDialog(platform::Dialog* dialog, MainWindowData* data) {
    HostRecord* selected = selectedEntry(data);
    if (!selected) {
        return;
    }
    checkPasswordCanBeStored(data, dialog->controlText(ID_HOST_PASSWORD));
    if (editMode(data)) {
        readHostFields(dialog, *selected);
        // Remote paths use "/"; a path typed the other way round is turned.
        std::replace(selected->remoteDir.begin(), selected->remoteDir.end(), '\\', '/');
        data->HostTree->invalidate();
        return;
    }
    auto entry = std::make_unique<HostRecord>();
    readHostFields(dialog, *entry);
    entry->kind = HOST_ENTRY;
    data->HostTree->insertRecord(std::move(entry), selected, true);
}

// Group dialog ---------------------------------------------------------------

bool updateGroupOk(platform::Dialog* dialog) {
    const std::string name = dialog->controlText(ID_GROUP_NAME);
    const bool refused = refusedText(name, false);
    dialog->setControlText(ID_GROUP_HINT,
                           refused ? loadString(STR_GROUP_NAME_REFUSED) : std::string());
    const bool acceptable = !name.empty() && !refused;
    dialog->enableControl(platform::DID_OK, acceptable);
    return acceptable;
}

void initGroupDialog(platform::Dialog* dialog, MainWindowData* data) {
    std::uint32_t title = STR_NEW_GROUP_TITLE;
    if (editMode(data)) {
        if (const HostRecord* entry = selectedEntry(data)) {
            dialog->setControlText(ID_GROUP_NAME, entry->name);
            title = STR_EDIT_GROUP_TITLE;
        }
    }
    dialog->setTitle(limitHostText(loadString(title)));
    updateGroupOk(dialog);
}

void applyGroupDialog(platform::Dialog* dialog, MainWindowData* data) {
    HostRecord* selected = selectedEntry(data);
    if (!selected) {
        return;
    }
    const std::string name = limitHostText(dialog->controlText(ID_GROUP_NAME));
    if (editMode(data)) {
        selected->name = name;
        data->HostTree->invalidate();
        return;
    }
    // A group stands only in a group: made on a host, it goes into the host's group.
    HostRecord* group = enclosingGroup(selected);
    if (!group) {
        return;
    }
    auto entry = std::make_unique<HostRecord>();
    entry->name = name;
    entry->kind = HOST_SUBGROUP;
    data->HostTree->insertRecord(std::move(entry), group, true);
}

// Host fields of no entry of the tree ------------------------------------------

// What the dialog edits while it runs; it is modal, on the window thread.
struct EditedFields {
    HostFields* fields = nullptr;
    std::uint32_t title = 0;
    bool accepted = false;
};
EditedFields g_edited;

void initFieldsDialog(platform::Dialog* dialog, MainWindowData*) {
    if (g_edited.fields) {
        showHostFields(dialog, *g_edited.fields);
    }
    dialog->setTitle(limitHostText(loadString(g_edited.title)));
    updateHostOk(dialog);
}

void applyFieldsDialog(platform::Dialog* dialog, MainWindowData* data) {
    if (!g_edited.fields) {
        return;
    }
    checkPasswordCanBeStored(data, dialog->controlText(ID_HOST_PASSWORD));
    readHostFields(dialog, *g_edited.fields);
    std::replace(g_edited.fields->remoteDir.begin(), g_edited.fields->remoteDir.end(), '\\', '/');
    g_edited.accepted = true;
}

using InitFunction = void (*)(platform::Dialog*, MainWindowData*);
using UpdateFunction = bool (*)(platform::Dialog*);
using ApplyFunction = void (*)(platform::Dialog*, MainWindowData*);

// The procedure both dialogs share; they differ in their three steps.
platform::MsgParam dialogProc(platform::WindowHandle window, platform::MsgId id,
                              platform::MsgParam mp1, platform::MsgParam mp2, InitFunction init,
                              UpdateFunction update, ApplyFunction apply, std::uint32_t firstEntry,
                              std::uint32_t lastEntry) {
    auto* dialog = dynamic_cast<platform::Dialog*>(window);
    if (!dialog) {
        return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
    }
    switch (id) {
    case platform::WM_INITDLG: {
        const platform::MsgParam result = startDialog(dialog, id, mp1, mp2);
        init(dialog, dialogMainData(dialog));
        return result;
    }
    case platform::WM_CONTROL: {
        const std::uint32_t control = controlId(mp1);
        if (notificationCode(mp1) == platform::EN_CHANGE && control >= firstEntry &&
            control <= lastEntry) {
            update(dialog);
        }
        break;
    }
    case platform::WM_COMMAND:
        if (controlId(mp1) == platform::DID_OK) {
            // OK stays disabled while a text is refused; a press that gets here
            // all the same (Enter in a field) leaves the dialog open.
            if (!update(dialog)) {
                return 0;
            }
            apply(dialog, dialogMainData(dialog));
        }
        break;
    default:
        break;
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}

// True when the message was the Browse button's, which it then handled.
bool browsed(platform::WindowHandle window, platform::MsgId id, platform::MsgParam mp1) {
    if (id != platform::WM_COMMAND || controlId(mp1) != ID_HOST_BROWSE) {
        return false;
    }
    if (auto* dialog = dynamic_cast<platform::Dialog*>(window)) {
        browseLocalDirectory(dialog);
    }
    return true;
}

} // namespace

platform::MsgParam hostDialogProc(platform::WindowHandle window, platform::MsgId id,
                                  platform::MsgParam mp1, platform::MsgParam mp2) {
    if (browsed(window, id, mp1)) {
        return 0;
    }
    // While editHostFieldsInDialog runs, the dialog edits its fields, not an entry.
    const bool ownFields = g_edited.fields != nullptr;
    return dialogProc(window, id, mp1, mp2, ownFields ? initFieldsDialog : initHostDialog,
                      updateHostOk, ownFields ? applyFieldsDialog : applyHostDialog, ID_HOST_NAME,
                      ID_HOST_ACCOUNT);
}

bool editHostFieldsInDialog(MainWindowData* data, HostFields& fields, std::uint32_t titleId) {
    g_edited = {&fields, titleId, false};
    platform::dialogBox(processValues().FrameWindow, hostDialogProc, processValues().ResourceModule,
                        DLG_HOST, data);
    const bool accepted = g_edited.accepted;
    g_edited = {};
    return accepted;
}

platform::MsgParam groupDialogProc(platform::WindowHandle window, platform::MsgId id,
                                   platform::MsgParam mp1, platform::MsgParam mp2) {
    return dialogProc(window, id, mp1, mp2, initGroupDialog, updateGroupOk, applyGroupDialog,
                      ID_GROUP_NAME, ID_GROUP_NAME);
}
