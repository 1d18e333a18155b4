/*
 * Moves the user settings between the profile and MainWindowData. readSettings fills each flag,
 * the three texts and the connection settings, and keeps every on/off pair of check marks in step.
 * writeSettings stores them back and flushes the profile. Without a profile, reading leaves the
 * fallback values and writing does nothing. In between, the command handlers change the same
 * fields through setCheckMarks and setExistingFilesDefault.
 */
#include "settings/settings.h"

#include "settings/connection_settings.h"
#include "settings/protected_password.h"
#include "shell/process_values.h"
#include "shell/text_limit.h"

#include <cstring>

namespace {

void readFlag(MainWindowData* data, const char* key, std::atomic<std::uint32_t>& field,
              std::uint32_t fallback) {
    // Starting from the fallback means that a run without a profile keeps the default value.
    std::uint32_t value = fallback;
    if (data->Profile) {
        data->Profile->queryData(AppName, key, &value, sizeof value);
    }
    field = value;
}

void readText(MainWindowData* data, const char* key, char (&field)[260]) {
    std::string value;
    if (data->Profile) {
        value = data->Profile->queryString(AppName, key).value_or("");
    }
    // Copies at most 259 bytes and then sets the last byte itself, because strncpy writes no
    // terminator when the text fills the whole count.
    std::strncpy(field, value.c_str(), sizeof field - 1);
    field[sizeof field - 1] = '\0';
}

// The protected form is longer than the password: it is decrypted whole, and
// only the password is held to the field's limit.
void readPassword(MainWindowData* data) {
    std::string stored;
    if (data->Profile) {
        stored = data->Profile->queryString(AppName, "Password").value_or("");
    }
    const std::string password = limitText(unprotectPassword(stored), sizeof data->Password - 1);
    // Copying size + 1 bytes brings the terminating null along. It fits because the text was held
    // to the field's size less one.
    std::memcpy(data->Password, password.c_str(), password.size() + 1);
}

void writeFlag(MainWindowData* data, const char* key, const std::atomic<std::uint32_t>& field) {
    // The atomic is loaded into a local because writeData takes the address of plain bytes.
    const std::uint32_t value = field;
    data->Profile->writeData(AppName, key, &value, sizeof value);
}

} // namespace

void setCheckMarks(platform::Menu* menu, SettingItems items, bool on) {
    if (!menu) {
        return;
    }
    menu->setItemChecked(items.on, on, true);
    menu->setItemChecked(items.off, !on, true);
}

void setExistingFilesDefault(MainWindowData* data, ExistingFileChoice choice) {
    data->ExistingFiles = static_cast<std::uint32_t>(choice);
    if (!data->Menu) {
        return;
    }
    // EXISTING_FILES_ITEMS is indexed by the choice's number, so its order must match
    // ExistingFileChoice. Only the matching item ends up checked.
    for (std::uint32_t value = 0; value < EXISTING_FILE_CHOICES; ++value) {
        data->Menu->setItemChecked(EXISTING_FILES_ITEMS[value],
                                   value == static_cast<std::uint32_t>(choice), true);
    }
}

void readSettings(MainWindowData* data) {
    readFlag(data, "SecurityOn", data->SecurityOn, 1);
    setCheckMarks(data->Menu, SECURITY_ITEMS, data->SecurityOn != 0);
    readFlag(data, "AutomaticLogoff", data->AutomaticLogoff, 0);
    setCheckMarks(data->Menu, AUTOMATIC_LOGOFF_ITEMS, data->AutomaticLogoff != 0);
    // DeleteContents has no menu pair here, so it gets no check marks.
    readFlag(data, "DeleteContents", data->DeleteContents, 1);
    readFlag(data, "KeepGroups", data->KeepGroups, 1);
    setCheckMarks(data->Menu, KEEP_GROUPS_ITEMS, data->KeepGroups != 0);
    readFlag(data, "GetUnique", data->GetUnique, 0);
    setCheckMarks(data->Menu, GET_UNIQUE_ITEMS, data->GetUnique != 0);
    readFlag(data, "PutUnique", data->PutUnique, 0);
    setCheckMarks(data->Menu, PUT_UNIQUE_ITEMS, data->PutUnique != 0);
    // A stored number outside the six choices, say 9, becomes Ask. setExistingFilesDefault then
    // stores 0 back into the field.
    readFlag(data, "ExistingFiles", data->ExistingFiles, 0);
    setExistingFilesDefault(data, existingFileChoice(data->ExistingFiles));

    readText(data, "Account", data->Account);
    readPassword(data);
    readText(data, "UserId", data->UserId);
    readConnectionSettings(data);
}

void writeSettings(MainWindowData* data) {
    if (!data->Profile) {
        return;
    }
    writeFlag(data, "AutomaticLogoff", data->AutomaticLogoff);
    writeFlag(data, "SecurityOn", data->SecurityOn);
    writeFlag(data, "DeleteContents", data->DeleteContents);
    writeFlag(data, "KeepGroups", data->KeepGroups);
    writeFlag(data, "GetUnique", data->GetUnique);
    writeFlag(data, "PutUnique", data->PutUnique);
    writeFlag(data, "ExistingFiles", data->ExistingFiles);
    data->Profile->writeString(AppName, "Account", data->Account);
    data->Profile->writeString(AppName, "Password", protectPassword(data->Password));
    data->Profile->writeString(AppName, "UserId", data->UserId);
    writeConnectionSettings(data);
    // On disk now, not only when the profile is closed at the very end.
    data->Profile->flush();
}
