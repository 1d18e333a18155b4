#include "shell/confirm.h"

#include "platform/toolkit.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"

bool confirmed(MainWindowData* data, platform::WindowHandle owner, std::uint32_t questionId) {
    if (data->SecurityOn.load() == 0) {
        return true;
    }
    return platform::ToolkitMessageBox(owner, processValues().ResourceModule, STR_TITLE, questionId,
                                       platform::MB_YESNO | platform::MB_ICONQUESTION) ==
           platform::MBID_YES;
}
