/*
 * Ends FTP sessions politely. ftpLogoff sends QUIT on every pooled session within one shared time
 * budget, breaks the sockets of any session whose call is still running, then closes the SFTP
 * sessions. ftpCloseConnection quits the one session of a login. A session's useMutex is always
 * held before its connection is touched.
 */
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
            // Once the running call gives up its turn, its connection is dropped without a QUIT
            // and its registry is emptied.
            turn.lock();
            session->connection.reset();
            session->registry.clear();
            continue;
        }
        if (session->connection) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Each QUIT gets what is left before the shared deadline, and at least 1 ms. After
            // 1400 ms spent on earlier sessions, the next gets 100 ms; past the deadline, 1 ms.
            session->connection->quit(static_cast<int>(std::max<long long>(left.count(), 1)));
            session->connection.reset();
        }
    }
    ftp::detail::closeSftpSessions();
    return 0;
}

int ftpCloseConnection(std::string_view host, std::string_view userId, std::string_view password,
                       std::string_view account) {
    const ftp::detail::Login login{std::string(host), std::string(userId), std::string(password),
                                   std::string(account)};
    if (ftp::detail::isSftpHostText(host)) {
        ftp::detail::closeSftpSession(login);
        return 0;
    }
    const ftp::detail::SigpipeGuard sigpipeGuard;
    const auto session = ftp::detail::sessionFor(login);
    std::lock_guard turn(session->useMutex);
    if (session->connection) {
        // A single session gets the whole 1500 ms budget, after waiting for any running call to
        // finish.
        session->connection->quit(static_cast<int>(quitBudget.count()));
        session->connection.reset();
    }
    return 0;
}
