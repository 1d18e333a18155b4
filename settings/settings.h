#pragma once
// The nine user settings: read from the profile once at start-up (with the menu
// check marks), changed in memory during the run, written back when the window closes.

#include "ui/main_window_data.h"

#include <cstdint>

// Menu items of the settings' check marks: {on item, off item}.
struct SettingItems {
    std::uint32_t on;
    std::uint32_t off;
};
inline constexpr SettingItems SECURITY_ITEMS{0x3FF, 0x400};
inline constexpr SettingItems AUTOMATIC_LOGOFF_ITEMS{0x4AC, 0x4AD};
inline constexpr SettingItems KEEP_GROUPS_ITEMS{0x3FC, 0x3FD};
inline constexpr SettingItems GET_UNIQUE_ITEMS{0x489, 0x488};
inline constexpr SettingItems PUT_UNIQUE_ITEMS{0x486, 0x485};

// Reads the settings from the profile (missing keys keep their defaults) and sets
// the check marks of the menu.
void readSettings(MainWindowData* data);

// Writes the six flags and the three texts to the profile.
void writeSettings(MainWindowData* data);

// Checks the item of the current value and unchecks its partner.
void setCheckMarks(platform::Menu* menu, SettingItems items, bool on);
