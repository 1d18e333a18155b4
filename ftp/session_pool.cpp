#include "ftp/session_pool.h"

#include <map>

namespace ftp::detail {
namespace {

std::mutex g_poolMutex;

std::map<Login, std::shared_ptr<Session>>& pool() {
    static std::map<Login, std::shared_ptr<Session>> sessions;
    return sessions;
}

} // namespace

std::shared_ptr<Session> sessionFor(const Login& login) {
    std::lock_guard lock(g_poolMutex);
    auto& entry = pool()[login];
    if (!entry) {
        entry = std::make_shared<Session>(login);
    }
    return entry;
}

std::vector<std::shared_ptr<Session>> allSessions() {
    std::lock_guard lock(g_poolMutex);
    std::vector<std::shared_ptr<Session>> sessions;
    sessions.reserve(pool().size());
    for (const auto& [login, session] : pool()) {
        sessions.push_back(session);
    }
    return sessions;
}

} // namespace ftp::detail
