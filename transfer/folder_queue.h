#pragma once
// Queueing whole folders: the folder is walked when it is queued and every
// file in it becomes an item of its own, with the directories below the
// chosen ones, so that the transfer list keeps one file per item.

#include "shell/main_window_data.h"

// Workers and their commands: the selected host entry's folder as downloads
// into the selected local directory; the selected local directory as
// uploads into the selected host entry's remote directory.
void queueDownloadFolder(MainWindowData* data);
void queueUploadFolder(MainWindowData* data);
void queueDownloadFolderCommand(MainWindowData* data);
void queueUploadFolderCommand(MainWindowData* data);

// A file list's selection that holds directories, queued on a worker: every
// file in it and below its directories becomes an item.
void queueDownloadSelection(MainWindowData* data);
void queueUploadSelection(MainWindowData* data);
