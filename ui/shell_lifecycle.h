#pragma once
// The deferred initialisation of the client window and its closing sequence.

#include "platform/window.h"
#include "shell/main_window_data.h"

#include <chrono>

// UM_INIT: the eight child windows, settings and check marks, progress
// registration, the first fills, the two lists, the transfer list file, the clock.
void initializeShell(MainWindowData* data, platform::WindowHandle client);

// WM_CLOSE (how: its mp1). While transfers run, a close the user asked for
// (the close box, File › Exit) asks first whether to stop them and quit, and
// Cancel keeps everything running; a close nobody is to be asked about
// (CLOSE_UNASKED) goes on at once. Then as closeShell().
void closeRequested(MainWindowData* data, platform::MsgParam how);

// File › Exit: closes like the window's close box.
void exitCommand(MainWindowData* data);

// The question before quitting while transfers run, and its text.
inline constexpr std::uint32_t DLG_QUIT_WHILE_TRANSFERRING = 0x778;
inline constexpr std::uint32_t ID_QUIT_QUESTION = 0x779;

// WM_CLOSE: starts the logoff (which ends the loop), writes the settings, stops
// the clock, saves the host directory and the transfer list. A file that cannot
// be written is skipped; the others are still written.
void closeShell(MainWindowData* data);

// After the loop: the two lists are freed once no worker can use them any more.
// Returns false (lists left alive) when workers still run after the wait.
bool releaseLists(MainWindowData* data, std::chrono::milliseconds wait);
