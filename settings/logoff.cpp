#include "settings/settings_commands.h"

#include "ftp/ftp_library.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

namespace {
constexpr std::uint32_t LogoffText = 0x49F;
}

void logoffWorker(MainWindowData* data) {
    {
        WorkerScope scope(data, STATUS_FTP, LogoffText);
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
