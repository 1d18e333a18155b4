/*
 * A CancelToken keeps the cancel count at its creation; ftpCancelTransfers raises the count, so
 * earlier tokens report cancelled and later ones do not.
 */
#include "ftp/cancel.h"

#include "ftp/ftp_library.h"

#include <atomic>

namespace ftp::detail {
namespace {

std::atomic<std::uint64_t> g_cancelCount{0};

} // namespace

CancelToken::CancelToken() : m_start(g_cancelCount.load()) {}

bool CancelToken::cancelled() const {
    return g_cancelCount.load(std::memory_order_relaxed) != m_start;
}

} // namespace ftp::detail

int ftpCancelTransfers() {
    ftp::detail::g_cancelCount.fetch_add(1);
    return 0;
}
