#include "shell/ftp_progress.h"

#include "ftp/ftp_library.h"
#include "platform/window_system.h"
#include "shell/user_messages.h"

#include <atomic>

namespace {

std::atomic<platform::WindowHandle> g_window{nullptr};

// A post only queues, so a slow window never stalls the transfer.
void postProgress(std::uint64_t bytesSoFar, std::uint64_t) {
    if (const platform::WindowHandle window = g_window.load(std::memory_order_relaxed)) {
        platform::postMessage(window, FTPM_PROGRESS, bytesSoFar, 0);
    }
}

} // namespace

void registerFtpProgressWindow(platform::WindowHandle window) {
    g_window.store(window);
    ftpSetProgressCallback(window != nullptr ? &postProgress : nullptr);
}
