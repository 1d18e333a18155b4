/*
 * Logs off the FTP connection on a worker thread, and when the window is closing, asks the client
 * thread to quit once the logoff has ended.
 */
#include "settings/settings_commands.h"

#include "ftp/ftp_library.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

namespace {}

void logoffWorker(MainWindowData* data) {
    {
        WorkerScope scope(data, STATUS_FTP, STR_LOGOFF);
        scope.begin("");
        ftpLogoff(); // a failed logoff is not reported
        scope.succeed();
    }
    if (data->Closing) {
        postToClient(platform::WM_QUIT);
    }
}

void logOff(MainWindowData* data) {
    startWorker(logoffWorker, data);
}
