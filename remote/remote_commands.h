#pragma once
// Commands that change files on the server: deleting the files selected in
// RemoteFiles, and removing the remote directory of the selected host entry.

#include "shell/main_window_data.h"

// 0x3ED: asks first while SecurityOn is set, then deletes.
void deleteRemoteFilesCommand(MainWindowData* data);
// Worker: deletes each selected file in the connection's current directory; a
// deleted file's record leaves RemoteFiles at once. The first failure stops it.
void deleteRemoteFiles(MainWindowData* data);

// 0x49D: asks first while SecurityOn is set (naming the directory), then removes.
void removeRemoteDirectoryCommand(MainWindowData* data);
// Worker: removes the selected entry's remote directory. On success a
// subdirectory entry leaves the host tree with everything below it; a host
// profile stays and loses only the subdirectory entries below it. Every other
// entry stays as it is, unsaved changes included.
void removeRemoteDirectory(MainWindowData* data);
