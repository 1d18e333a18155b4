#include "ftp/progress.h"

#include <atomic>

namespace ftp::detail {
namespace {

std::atomic<ProgressSink> g_sink{nullptr};
constexpr auto reportInterval = std::chrono::milliseconds(100);

} // namespace

void setProgressSink(ProgressSink sink) {
    g_sink.store(sink);
}

ProgressTicker::ProgressTicker() : m_lastReport(std::chrono::steady_clock::now()) {}

void ProgressTicker::add(std::uint64_t bytes) {
    m_total += bytes;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastReport >= reportInterval) {
        m_lastReport = now;
        report();
    }
}

void ProgressTicker::finish() {
    if (m_total != m_reported)
        report();
}

void ProgressTicker::report() {
    m_reported = m_total;
    if (const ProgressSink sink = g_sink.load(std::memory_order_relaxed))
        sink(m_total);
}

} // namespace ftp::detail
