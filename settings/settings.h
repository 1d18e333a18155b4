#pragma once
// The user settings: read from the profile once at start-up (with the menu
// check marks), changed in memory during the run, written back when the window closes.

#include "shell/command_ids.h"
#include "shell/existing_file_choice.h"
#include "shell/main_window_data.h"

#include <cstdint>

// Menu items of the settings' check marks: {on item, off item}.
struct SettingItems {
    std::uint32_t on;
    std::uint32_t off;
};
inline constexpr SettingItems SECURITY_ITEMS{CMD_SECURITY_ON, CMD_SECURITY_OFF};
inline constexpr SettingItems AUTOMATIC_LOGOFF_ITEMS{CMD_AUTOMATIC_LOGOFF_ON,
                                                     CMD_AUTOMATIC_LOGOFF_OFF};
inline constexpr SettingItems KEEP_GROUPS_ITEMS{CMD_KEEP_GROUPS_ON, CMD_KEEP_GROUPS_OFF};
inline constexpr SettingItems GET_UNIQUE_ITEMS{CMD_GET_UNIQUE_ON, CMD_GET_UNIQUE_OFF};
inline constexpr SettingItems PUT_UNIQUE_ITEMS{CMD_PUT_UNIQUE_ON, CMD_PUT_UNIQUE_OFF};

// The items of Options › When a file exists, in the order of ExistingFileChoice.
inline constexpr std::uint32_t EXISTING_FILES_ITEMS[] = {
    CMD_EXISTING_FILES_ASK,    CMD_EXISTING_FILES_OVERWRITE, CMD_EXISTING_FILES_IF_NEWER,
    CMD_EXISTING_FILES_RESUME, CMD_EXISTING_FILES_RENAME,    CMD_EXISTING_FILES_SKIP};

// Reads the settings from the profile (missing keys keep their defaults) and sets
// the check marks of the menu.
void readSettings(MainWindowData* data);

// Writes the flags, the number of connections and the three texts to the profile.
void writeSettings(MainWindowData* data);

// Checks the item of the current value and unchecks its partner.
void setCheckMarks(platform::Menu* menu, SettingItems items, bool on);

// Makes the choice the default for targets that exist, with its check mark.
void setExistingFilesDefault(MainWindowData* data, ExistingFileChoice choice);
