#pragma once
// Notifications of the four containers (WM_CONTROL).

#include "platform/messages.h"

platform::MsgParam onContainerControl(platform::WindowHandle window, platform::MsgParam mp1,
                                      platform::MsgParam mp2);
