#pragma once
// Progress of FTP transfers as messages to a window: the FTP library reports
// on the transferring thread, and a post hands the count to the window thread.

#include "platform/messages.h"

// Makes window the receiver of FTPM_PROGRESS (nullptr: no progress messages).
void registerFtpProgressWindow(platform::WindowHandle window);
