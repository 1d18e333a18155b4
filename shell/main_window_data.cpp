/*
 * Finds the main window's instance data through the frame's user pointer.
 */
#include "shell/main_window_data.h"

#include "shell/process_values.h"

MainWindowData* mainWindowData() {
    platform::Frame* frame = processValues().FrameWindow;
    return frame ? static_cast<MainWindowData*>(frame->userPointer()) : nullptr;
}
