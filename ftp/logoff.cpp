#include "ftp/ftp_library.h"
#include "ftp/session_pool.h"
#include "ftp/sftp_session.h"

#include <chrono>

namespace {

// All polite QUITs together get this long; a dead server costs no more.
constexpr auto quitBudget = std::chrono::milliseconds(1500);

} // namespace

int ftpLogoff() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + quitBudget;
    const ftp::detail::SigpipeGuard sigpipeGuard;
    for (const auto& session : ftp::detail::allSessions()) {
        std::unique_lock turn(session->useMutex, std::try_to_lock);
        if (!turn.owns_lock()) {
            // A call is running: break its sockets so it ends now, not
            // after its transfer or timeout.
            session->registry.shutdownAll();
            turn.lock();
            session->connection.reset();
            session->registry.clear();
            continue;
        }
        if (session->connection) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            session->connection->quit(static_cast<int>(std::max<long long>(left.count(), 1)));
            session->connection.reset();
        }
    }
    ftp::detail::closeSftpSessions();
    return 0;
}
