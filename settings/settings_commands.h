#pragma once
// Commands of the settings: the on/off toggles, the defaults dialog and log off.

#include "shell/main_window_data.h"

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

// Command 0x478: the defaults dialog (template 0x471).
void openDefaultsDialog(MainWindowData* data);

// Command 0x483: log off every connection; the program goes on running.
void logOff(MainWindowData* data);

// The logoff worker: closes every FTP connection; when the window is closing it
// then ends the message loop.
void logoffWorker(MainWindowData* data);
