/*
 * Counts transferred bytes and passes the running total and the expected size to a process-wide
 * progress callback. It reports at construction, from add at most once per 100 ms, and at finish
 * when the total has changed since the last report.
 */
#include "ftp/progress.h"

#include "ftp/ftp_library.h"

#include <atomic>

namespace ftp::detail {
namespace {

std::atomic<FtpProgressCallback> g_callback{nullptr};
constexpr auto reportInterval = std::chrono::milliseconds(100);

} // namespace

ProgressTicker::ProgressTicker(std::uint64_t start, std::uint64_t total)
    : m_total(start), m_expected(total), m_lastReport(std::chrono::steady_clock::now()) {
    report();
}

void ProgressTicker::add(std::uint64_t bytes) {
    m_total += bytes;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastReport >= reportInterval) {
        m_lastReport = now;
        report();
    }
}

void ProgressTicker::finish() {
    // Skips a report that would repeat the last total, as when add has just reported.
    if (m_total != m_reported) {
        report();
    }
}

void ProgressTicker::report() {
    m_reported = m_total;
    if (const FtpProgressCallback callback = g_callback.load(std::memory_order_relaxed)) {
        callback(m_total, m_expected);
    }
}

} // namespace ftp::detail

int ftpSetProgressCallback(FtpProgressCallback callback) {
    ftp::detail::g_callback.store(callback);
    return 0;
}
