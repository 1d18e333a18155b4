#pragma once
// How many connections of one login are open right now, shared by the
// connections of that login: a server that refuses one more connection while
// another is open is out of connections, not refusing the login.

#include "ftp/ftp_library.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace ftp::detail {

using OpenConnectionCount = std::shared_ptr<std::atomic<int>>;

// Counts one open connection for as long as it lives.
class CountedConnection {
  public:
    CountedConnection() = default;
    ~CountedConnection() { release(); }
    CountedConnection(const CountedConnection&) = delete;
    CountedConnection& operator=(const CountedConnection&) = delete;

    void countIn(OpenConnectionCount count) {
        release();
        m_count = std::move(count);
        if (m_count) {
            m_count->fetch_add(1);
        }
    }

  private:
    void release() {
        if (m_count) {
            m_count->fetch_sub(1);
            m_count.reset();
        }
    }

    OpenConnectionCount m_count;
};

// True when a connection that failed to open with openError was refused for
// want of connections: the same login is in on another connection, so a
// refused login or socket means the server takes no more.
inline bool outOfConnections(std::uint32_t openError, const std::atomic<int>& openOfLogin) {
    const bool refused =
        openError == FTP_ERR_LOGIN || openError == FTP_ERR_CONNECT || openError == FTP_ERR_CLOSED;
    return refused && openOfLogin.load() > 0;
}

} // namespace ftp::detail
