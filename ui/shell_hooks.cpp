/*
 * Defines the three file hooks with empty bodies, so calling any of them does nothing.
 */
#include "ui/shell_hooks.h"

void readTransferListHook(MainWindowData*) {}
void saveHostDirectoryHook(MainWindowData*) {}
void writeTransferListHook(MainWindowData*) {}
