#pragma once
// Progress of the running transfer. The transfer loops feed a ticker; the
// ticker hands the count to the sink at most every 100 ms. The sink is set by
// the window registration, kept apart so that the library links without the
// window system when no window is registered.

#include <chrono>
#include <cstdint>

namespace ftp::detail {

using ProgressSink = void (*)(std::uint64_t bytesSoFar);

// nullptr: no progress reports.
void setProgressSink(ProgressSink sink);

class ProgressTicker {
  public:
    ProgressTicker();
    void add(std::uint64_t bytes);
    // Reports the final count if it has not been reported yet.
    void finish();
    std::uint64_t total() const { return m_total; }

  private:
    void report();

    std::uint64_t m_total = 0;
    std::uint64_t m_reported = 0;
    std::chrono::steady_clock::time_point m_lastReport;
};

} // namespace ftp::detail
