/*
 * Drives the Connection dialog and the profile storage from one table of rows. Each row names its
 * control, profile key, MainWindowData field, range, fallback and an optional apply hook. Loading
 * at start, the dialog's OK and saving all loop over that same table. Every store goes through
 * set, which writes the atomic field and then calls the hook.
 */
#include "settings/connection_settings.h"

#include "ftp/ftp_library.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"

#include <charconv>
#include <optional>
#include <string>

namespace {

// The library takes milliseconds, so 30 seconds becomes 30000. The row's maximum of 3600 gives at
// most 3600000, which fits in an int.
void applyReplyTimeout(std::uint32_t seconds) {
    ftpSetReplyTimeout(static_cast<int>(seconds * 1000));
}

constexpr ConnectionSetting Settings[] = {
    {ID_REPLY_TIMEOUT, "ReplyTimeout", &MainWindowData::ReplyTimeout, 5, 3600,
     DEFAULT_REPLY_TIMEOUT_SECONDS, applyReplyTimeout},
    {ID_CONNECTIONS, "Connections", &MainWindowData::Connections, 1, 10, DEFAULT_CONNECTIONS,
     nullptr},
};

bool inRange(const ConnectionSetting& setting, std::uint32_t value) {
    return value >= setting.minimum && value <= setting.maximum;
}

// The field's number, when it holds a whole number in the row's range.
std::optional<std::uint32_t> fieldValue(const platform::Dialog* dialog,
                                        const ConnectionSetting& setting) {
    const std::string text = dialog->controlText(setting.controlId);
    std::uint32_t value = 0;
    // from_chars rejects a sign, leading spaces and values above uint32. The end check refuses
    // trailing text, so "12a" is invalid while "12" passes if it is in range.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !inRange(setting, value)) {
        return std::nullopt;
    }
    return value;
}

void set(MainWindowData* data, const ConnectionSetting& setting, std::uint32_t value) {
    (data->*setting.field).store(value);
    if (setting.apply != nullptr) {
        setting.apply(value);
    }
}

// Every row is checked, so any single bad field disables OK.
void enableOkWhenValid(platform::Dialog* dialog) {
    bool valid = true;
    for (const ConnectionSetting& setting : Settings) {
        valid = valid && fieldValue(dialog, setting).has_value();
    }
    dialog->enableControl(platform::DID_OK, valid);
}

struct ConnectionDialogData {
    platform::DialogHeader header;
    MainWindowData* data = nullptr;
};

platform::MsgParam connectionDialogProc(platform::WindowHandle window, platform::MsgId id,
                                        platform::MsgParam mp1, platform::MsgParam mp2) {
    auto* dialog = static_cast<platform::Dialog*>(window);
    // The window data is allocated and the header filled before the default procedure runs. The
    // fields are then filled from the MainWindowData passed in mp2.
    if (id == platform::WM_INITDLG) {
        auto* own = dialog->allocWindowData<ConnectionDialogData>();
        fillDialogHeader(own->header, platform::DID_OK);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        own->data = platform::fromParam<MainWindowData>(mp2);
        for (const ConnectionSetting& setting : Settings) {
            dialog->setControlText(setting.controlId,
                                   std::to_string((own->data->*setting.field).load()));
        }
        enableOkWhenValid(dialog);
        return result;
    }
    // Any entry-field change re-validates all rows; the high word of mp1 carries the notification
    // code.
    if (id == platform::WM_CONTROL && (mp1 >> 16) == platform::EN_CHANGE) {
        enableOkWhenValid(dialog);
        return 0;
    }
    // Values are stored here, and the message then goes on to the default procedure below. A field
    // that fails to parse is skipped, leaving its old value.
    if (id == platform::WM_COMMAND && (mp1 & 0xFFFF) == platform::DID_OK) {
        auto* own = static_cast<ConnectionDialogData*>(dialog->userPointer());
        for (const ConnectionSetting& setting : Settings) {
            if (const auto value = fieldValue(dialog, setting)) {
                set(own->data, setting, *value);
            }
        }
    }
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}

} // namespace

std::span<const ConnectionSetting> connectionSettings() {
    return Settings;
}

// A missing profile, a short read or an out-of-range value each end at the row's fallback. set
// still applies that fallback, so the reply timeout reaches the library even without a profile.
void readConnectionSettings(MainWindowData* data) {
    for (const ConnectionSetting& setting : Settings) {
        std::uint32_t value = setting.fallback;
        if (data->Profile && data->Profile->queryData(AppName, setting.profileKey, &value,
                                                      sizeof value) != sizeof value) {
            value = setting.fallback;
        }
        set(data, setting, inRange(setting, value) ? value : setting.fallback);
    }
}

// Each field is written as 4 raw bytes under its key; without a profile nothing is kept.
void writeConnectionSettings(MainWindowData* data) {
    if (!data->Profile) {
        return;
    }
    for (const ConnectionSetting& setting : Settings) {
        const std::uint32_t value = (data->*setting.field).load();
        data->Profile->writeData(AppName, setting.profileKey, &value, sizeof value);
    }
}

void openConnectionDialog(MainWindowData* data) {
    platform::dialogBox(processValues().FrameWindow, connectionDialogProc,
                        processValues().ResourceModule, DLG_CONNECTION, data);
}
