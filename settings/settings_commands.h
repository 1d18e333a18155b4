#pragma once
// Commands of the settings: the on/off toggles, the defaults dialog and log off.

#include "shell/main_window_data.h"

#include <cstdint>

void keepGroupsOn(MainWindowData* data);
void keepGroupsOff(MainWindowData* data);
void securityOn(MainWindowData* data);
void securityOff(MainWindowData* data);
void getUniqueOn(MainWindowData* data);
void getUniqueOff(MainWindowData* data);
void putUniqueOn(MainWindowData* data);
void putUniqueOff(MainWindowData* data);
void automaticLogoffOn(MainWindowData* data);
void automaticLogoffOff(MainWindowData* data);

// Options › When a file exists: one command per choice.
void existingFilesAsk(MainWindowData* data);
void existingFilesOverwrite(MainWindowData* data);
void existingFilesIfNewer(MainWindowData* data);
void existingFilesResume(MainWindowData* data);
void existingFilesRename(MainWindowData* data);
void existingFilesSkip(MainWindowData* data);

// The defaults dialog and its controls.
inline constexpr std::uint32_t DLG_DEFAULTS = 0x471;
inline constexpr std::uint32_t ID_DEFAULT_USERID = 0x472;
inline constexpr std::uint32_t ID_DEFAULT_PASSWORD = 0x473;
inline constexpr std::uint32_t ID_DEFAULT_ACCOUNT = 0x474;
inline constexpr std::uint32_t ID_DELETE_WITH_CONTENTS = 0x4A1;
inline constexpr std::uint32_t ID_DELETE_WITHOUT_CONTENTS = 0x4A2;

// The status text of the logoff.
inline constexpr std::uint32_t STR_LOGOFF = 0x49F;

// Command 0x478: the defaults dialog.
void openDefaultsDialog(MainWindowData* data);

// Command 0x483: log off every connection; the program goes on running.
void logOff(MainWindowData* data);

// The logoff worker: closes every FTP connection; when the window is closing it
// then ends the message loop.
void logoffWorker(MainWindowData* data);
