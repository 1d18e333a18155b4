#pragma once
// SIGTERM, SIGINT and SIGHUP become one message to a window, handled on the
// window thread like any other, so the program closes in its usual order.

#include "platform/messages.h"

namespace platform {

void postOnTerminationSignals(WindowHandle window, MsgId message, MsgParam mp1 = 0);
void restoreTerminationSignals();

} // namespace platform
