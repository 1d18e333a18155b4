#include "shell/dialog_header.h"

#include "shell/process_values.h"

#include <cstring>

void fillDialogHeader(platform::DialogHeader& header, std::uint32_t confirmId) {
    ProcessValues& values = processValues();
    std::strncpy(header.AppName, AppName, sizeof header.AppName - 1);
    header.profile = values.Profile;
    header.module = values.ResourceModule;
    header.frame = values.FrameWindow;
    header.SharedWord = &values.ToolkitSharedWord;
    header.two = 2;
    header.ConfirmId = confirmId;
}
