// Which worker fills which pane on UM_REFRESH.

#include "ui/commands.h"

#include "hostdir/host_directory_files.h"
#include "local/drive_scan.h"
#include "local/local_listing.h"
#include "remote/remote_listing.h"
#include "shell/user_messages.h"

// Maps a UM_REFRESH view code to the worker that fills that pane. Any other code gives nullptr, so
// a caller must check the result before starting it.
WorkerFunction refreshWorker(std::uint64_t viewCode) {
    switch (viewCode) {
    case VIEW_LOCAL_FILES:
        return listLocalDirectory;
    case VIEW_REMOTE_FILES:
        return listRemoteDirectory;
    case VIEW_LOCAL_DRIVES:
        return scanLocalDrives;
    case VIEW_HOST_DIRECTORY:
        return loadHostDirectory;
    default:
        return nullptr;
    }
}
