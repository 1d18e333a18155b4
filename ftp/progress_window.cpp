// The window registration lives in its own file: only a program that registers
// a window needs the window system's postMessage.

#include "ftp/ftp_library.h"
#include "ftp/progress.h"

#include <atomic>

namespace {

std::atomic<platform::WindowHandle> g_window{nullptr};

// A post only queues, so a slow window never stalls the transfer.
void postProgress(std::uint64_t bytesSoFar) {
    if (const platform::WindowHandle window = g_window.load(std::memory_order_relaxed))
        platform::postMessage(window, FTPM_PROGRESS, bytesSoFar, 0);
}

} // namespace

int ftpRegisterProgressWindow(platform::WindowHandle window) {
    g_window.store(window);
    ftp::detail::setProgressSink(window != nullptr ? &postProgress : nullptr);
    return 0;
}
