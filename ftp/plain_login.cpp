/*
 * Keeps a process-wide set of servers seen speaking TLS, plus two user callbacks, and decides from
 * them whether a login may go out unencrypted. noteTlsServer records a server, and allowPlainLogin
 * checks that set before asking the plain login callback.
 */
#include "ftp/plain_login.h"

#include "ftp/error_state.h"
#include "ftp/ftp_library.h"

#include <atomic>
#include <mutex>
#include <set>

namespace ftp::detail {
namespace {

std::atomic<FtpPlainLoginCallback> g_plainLoginCallback{nullptr};
std::atomic<FtpTlsServerCallback> g_tlsServerCallback{nullptr};

std::mutex g_mutex;
std::set<std::string>& tlsServers() {
    // Created on first use; both readers and writers take g_mutex before touching it.
    static std::set<std::string> servers;
    return servers;
}

bool spokeTls(const std::string& server) {
    std::lock_guard lock(g_mutex);
    return tlsServers().count(server) != 0;
}

} // namespace

void noteTlsServer(const std::string& server) {
    {
        std::lock_guard lock(g_mutex);
        tlsServers().insert(server);
    }
    // Called after the lock is released, so the callback can reenter noteTlsServer without
    // deadlocking.
    if (const FtpTlsServerCallback callback = g_tlsServerCallback.load()) {
        callback(server);
    }
}

std::uint32_t allowPlainLogin(const std::string& server, bool passwordGoesOut) {
    if (spokeTls(server)) {
        return encryptionFailed(FTP_TLS_DOWNGRADED);
    }
    const FtpPlainLoginCallback callback = g_plainLoginCallback.load();
    // Without a callback, only a login that sends no password goes on.
    if (callback == nullptr) {
        return passwordGoesOut ? encryptionFailed(FTP_TLS_PLAIN_REFUSED) : 0;
    }
    switch (callback(FtpPlainLogin{server, passwordGoesOut})) {
    case FTP_PLAIN_LOGIN_ALLOWED:
        return 0;
    case FTP_PLAIN_LOGIN_DOWNGRADED:
        return encryptionFailed(FTP_TLS_DOWNGRADED);
    // Any answer other than the two known ones counts as a refusal.
    default:
        return encryptionFailed(FTP_TLS_PLAIN_REFUSED);
    }
}

} // namespace ftp::detail

int ftpSetPlainLoginCallback(FtpPlainLoginCallback callback) {
    ftp::detail::g_plainLoginCallback.store(callback);
    return 0;
}

int ftpSetTlsServerCallback(FtpTlsServerCallback callback) {
    ftp::detail::g_tlsServerCallback.store(callback);
    return 0;
}
