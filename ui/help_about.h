#pragma once

#include "shell/main_window_data.h"

// Command 0x3F8: the main help panel.
void showHelp(MainWindowData* data);
// Command 0x3F7: the About dialog (template 0x42E).
void showAbout(MainWindowData* data);

inline constexpr std::uint32_t HELP_MAIN_PANEL = 1000;
inline constexpr std::uint32_t DLG_ABOUT = 0x42E;
// The About dialog's label that gets the version after its text.
inline constexpr std::uint32_t ABOUT_VERSION_LABEL = 0x42F;
