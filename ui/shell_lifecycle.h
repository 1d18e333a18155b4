#pragma once
// The deferred initialisation of the client window and its closing sequence.

#include "platform/window.h"
#include "shell/main_window_data.h"

#include <chrono>

// UM_INIT: the eight child windows, settings and check marks, progress
// registration, the first fills, the two lists, the transfer list file, the clock.
void initializeShell(MainWindowData* data, platform::WindowHandle client);

// WM_CLOSE: starts the logoff (which ends the loop), writes the settings, stops
// the clock, saves the host directory and the transfer list. A file that cannot
// be written is skipped; the others are still written.
void closeShell(MainWindowData* data);

// After the loop: the two lists are freed once no worker can use them any more.
// Returns false (lists left alive) when workers still run after the wait.
bool releaseLists(MainWindowData* data, std::chrono::milliseconds wait);
