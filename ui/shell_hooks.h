#pragma once
// The files the shell reads at start-up and writes when it closes, each owned by
// its own area.

#include "ui/main_window_data.h"

void readTransferListHook(MainWindowData* data);
void saveHostDirectoryHook(MainWindowData* data);
void writeTransferListHook(MainWindowData* data);
