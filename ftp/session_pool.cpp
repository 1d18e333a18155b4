/*
 * Keeps one session per login and connection number, and each thread's connection choice.
 * sessionFor finds or creates a session under the pool lock, taking the count lock inside it to
 * give the session its login's shared open-connection count; nothing here removes sessions or
 * counts.
 */
#include "ftp/session_pool.h"

#include "ftp/error_state.h"
#include "ftp/ftp_library.h"

#include <map>
#include <utility>

namespace ftp::detail {
namespace {

// Each thread uses connection 0 until ftpUseConnection changes it.
thread_local int t_chosenConnection = 0;

std::mutex g_poolMutex;

std::map<std::pair<Login, int>, std::shared_ptr<Session>>& pool() {
    static std::map<std::pair<Login, int>, std::shared_ptr<Session>> sessions;
    return sessions;
}

std::mutex g_countMutex;

} // namespace

int chosenConnection() {
    return t_chosenConnection;
}

OpenConnectionCount openConnectionsOf(const Login& login) {
    static std::map<Login, OpenConnectionCount> counts;
    std::lock_guard lock(g_countMutex);
    auto& count = counts[login];
    if (!count) {
        count = std::make_shared<std::atomic<int>>(0);
    }
    return count;
}

std::shared_ptr<Session> sessionFor(const Login& login) {
    std::lock_guard lock(g_poolMutex);
    // Threads that choose the same number for one login share this session.
    auto& entry = pool()[{login, t_chosenConnection}];
    if (!entry) {
        entry = std::make_shared<Session>(login, t_chosenConnection, openConnectionsOf(login));
    }
    return entry;
}

std::vector<std::shared_ptr<Session>> allSessions() {
    std::lock_guard lock(g_poolMutex);
    std::vector<std::shared_ptr<Session>> sessions;
    sessions.reserve(pool().size());
    // The list is copied under the lock so callers can work on the sessions without holding it.
    for (const auto& [key, session] : pool()) {
        sessions.push_back(session);
    }
    return sessions;
}

} // namespace ftp::detail

int ftpUseConnection(int connection) {
    // An out-of-range number records FTP_ERR_NOT_SENT as the call's error, returns 1 and keeps the
    // earlier choice.
    if (connection < 0 || connection >= FTP_MAX_CONNECTIONS) {
        ftp::detail::forgetRefusal();
        ftp::detail::startCall();
        ftp::detail::setErrorCode(FTP_ERR_NOT_SENT);
        return 1;
    }
    ftp::detail::t_chosenConnection = connection;
    return 0;
}

int ftpConnectionInUse() {
    return ftp::detail::t_chosenConnection;
}
