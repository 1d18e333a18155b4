#pragma once
// The message log. Lines come from any thread: the FTP library's commands and
// replies, the transfers' start and end, the workers' failures. They wait in
// a bounded queue that never makes the adding thread wait for the window; the
// window thread takes them into the log pane when UM_LOG comes. Lines that
// find the queue full are dropped and counted, and the count is noted in
// their place.

#include "platform/log_pane.h"
#include "platform/messages.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Most lines that wait for the window.
inline constexpr std::size_t LogQueueLimit = 4096;

// Adds a line, stamped with the time and the host (may be empty).
void logMessage(platform::LogLineKind kind, std::string_view host, std::string_view text);

// The lines that wait, oldest first, and a note of the lines dropped since
// the last call. Window thread.
std::vector<platform::LogLine> takeLogLines();

// From now on the FTP library's lines come here, and window gets UM_LOG when
// lines start to wait (nullptr: neither).
void startMessageLog(platform::WindowHandle window);
