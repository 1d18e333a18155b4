#pragma once
// Progress of the running transfer. The transfer loops feed a ticker; the
// ticker hands the count to the callback set by ftpSetProgressCallback() when
// the transfer starts, at most every 100 ms while it runs, and at its end.

#include <chrono>
#include <cstdint>

namespace ftp::detail {

class ProgressTicker {
  public:
    // start: the bytes the local file holds already (a resumed download);
    // total: the size the transfer will reach, 0 when unknown.
    explicit ProgressTicker(std::uint64_t start = 0, std::uint64_t total = 0);
    void add(std::uint64_t bytes);
    // Reports the final count if it has not been reported yet.
    void finish();
    std::uint64_t total() const { return m_total; }

  private:
    void report();

    std::uint64_t m_total = 0;
    std::uint64_t m_reported = 0;
    std::uint64_t m_expected = 0;
    std::chrono::steady_clock::time_point m_lastReport;
};

} // namespace ftp::detail
