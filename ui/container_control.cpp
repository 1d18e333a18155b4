#include "ui/container_control.h"

#include "platform/toolkit.h"

platform::MsgParam onContainerControl(platform::WindowHandle window, platform::MsgParam mp1, platform::MsgParam mp2) {
    return platform::ToolkitDefWindowProc(window, platform::WM_CONTROL, mp1, mp2);
}
