/*
 * Handles the on/off menu commands of the settings and the When a file exists choices. Each
 * command changes one field of MainWindowData in memory, and writeSettings stores it later. Every
 * toggle pair shares toggle, which writes 1 or 0 and moves the check mark to the chosen item of
 * the pair. Every choice goes through setExistingFilesDefault, which checks one of the six items.
 */
#include "settings/settings_commands.h"

#include "settings/settings.h"

namespace {

void toggle(MainWindowData* data, std::atomic<std::uint32_t>& setting, SettingItems items,
            bool on) {
    // The field holds 1 or 0, the values that readSettings and writeSettings pass to and from the
    // profile.
    setting = on ? 1 : 0;
    setCheckMarks(data->Menu, items, on);
}

} // namespace

void keepGroupsOn(MainWindowData* data) {
    toggle(data, data->KeepGroups, KEEP_GROUPS_ITEMS, true);
}
void keepGroupsOff(MainWindowData* data) {
    toggle(data, data->KeepGroups, KEEP_GROUPS_ITEMS, false);
}
void securityOn(MainWindowData* data) {
    toggle(data, data->SecurityOn, SECURITY_ITEMS, true);
}
void securityOff(MainWindowData* data) {
    toggle(data, data->SecurityOn, SECURITY_ITEMS, false);
}
void getUniqueOn(MainWindowData* data) {
    toggle(data, data->GetUnique, GET_UNIQUE_ITEMS, true);
}
void getUniqueOff(MainWindowData* data) {
    toggle(data, data->GetUnique, GET_UNIQUE_ITEMS, false);
}
void putUniqueOn(MainWindowData* data) {
    toggle(data, data->PutUnique, PUT_UNIQUE_ITEMS, true);
}
void putUniqueOff(MainWindowData* data) {
    toggle(data, data->PutUnique, PUT_UNIQUE_ITEMS, false);
}
void automaticLogoffOn(MainWindowData* data) {
    toggle(data, data->AutomaticLogoff, AUTOMATIC_LOGOFF_ITEMS, true);
}
void automaticLogoffOff(MainWindowData* data) {
    toggle(data, data->AutomaticLogoff, AUTOMATIC_LOGOFF_ITEMS, false);
}

// Each choice command stores the enum's number, so the single checked item follows the stored
// value.
void existingFilesAsk(MainWindowData* data) {
    setExistingFilesDefault(data, ExistingFileChoice::Ask);
}
void existingFilesOverwrite(MainWindowData* data) {
    setExistingFilesDefault(data, ExistingFileChoice::Overwrite);
}
void existingFilesIfNewer(MainWindowData* data) {
    setExistingFilesDefault(data, ExistingFileChoice::OverwriteIfNewer);
}
void existingFilesResume(MainWindowData* data) {
    setExistingFilesDefault(data, ExistingFileChoice::Resume);
}
void existingFilesRename(MainWindowData* data) {
    setExistingFilesDefault(data, ExistingFileChoice::Rename);
}
void existingFilesSkip(MainWindowData* data) {
    setExistingFilesDefault(data, ExistingFileChoice::Skip);
}
