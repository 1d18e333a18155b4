#pragma once
// Commands that change only what the panes show: collapse or expand a whole tree,
// select or deselect every file of a list, and the frame's own settings.

#include "shell/main_window_data.h"

void collapseLocalTree(MainWindowData* data);
void collapseHostTree(MainWindowData* data);
void expandLocalTree(MainWindowData* data);
void expandHostTree(MainWindowData* data);
void selectAllLocalFiles(MainWindowData* data);
void deselectAllLocalFiles(MainWindowData* data);
void selectAllRemoteFiles(MainWindowData* data);
void deselectAllRemoteFiles(MainWindowData* data);
void frameServiceCommand(MainWindowData* data);
