#pragma once
// What the window shows of the running transfers and of the message log: the
// transfer bar beside status field 2 with its Cancel, and the log pane below
// the panes, shown or hidden with View > Log and remembered in the profile.

#include "platform/messages.h"
#include "shell/main_window_data.h"

// At UM_INIT: the texts of the bar and the pane, the pane as the profile
// remembers it, and the log's lines from now on.
void initializeActivityView(MainWindowData* data, platform::WindowHandle client);

// FTPM_PROGRESS and the progress timer: the bar follows the sums of the
// running transfers, and goes when the last one ends.
void showTransferProgress(MainWindowData* data);

// UM_LOG: the lines that wait go into the pane.
void takeLogLinesIntoPane();

// Commands: stop the running transfers (Cancel, Esc); show or hide the log
// pane; empty it.
void cancelTransfersCommand(MainWindowData* data);
void toggleLogCommand(MainWindowData* data);
void clearLogCommand(MainWindowData* data);
