#pragma once
// Stopping running transfers. ftpCancelTransfers() moves a process-wide count
// on; a transfer call remembers the count it started under and is cancelled
// once the count has moved. Calls that start later are not touched.

#include <cstdint>

namespace ftp::detail {

class CancelToken {
  public:
    CancelToken();
    bool cancelled() const;

  private:
    std::uint64_t m_start;
};

} // namespace ftp::detail
