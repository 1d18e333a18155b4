#pragma once
// SFTP sessions behind the library's calls: one SSH connection per login and
// connection number (libssh), its host key checked against ~/.ssh/known_hosts, its login by
// agent, keys or password, and the current directory the library keeps for
// it as an absolute path.

#include "ftp/connection_count.h"
#include "ftp/control_connection.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace ftp::detail {

class SilenceWatch;

// One logged-in SSH connection with its SFTP channel.
class SftpConnection {
  public:
    SftpConnection() = default;
    ~SftpConnection();
    SftpConnection(const SftpConnection&) = delete;
    SftpConnection& operator=(const SftpConnection&) = delete;

    // Connects, checks the host key, logs in and opens the SFTP channel.
    // silence watches the socket from the moment there is one.
    std::uint32_t open(const Login& login, const Timeouts& timeouts, SilenceWatch& silence);
    sftp_session sftp() const { return m_sftp; }
    // The socket, so that a logoff can break a running call (-1: none).
    int socketFd() const;
    // The error code for a failed SFTP request on name, with the server's
    // status noted as the call's refusal.
    std::uint32_t failure(std::string_view name) const;

  private:
    std::uint32_t connectSession(int timeoutMs, const CancelToken* cancel);
    std::uint32_t checkHostKey(const std::string& server, const std::string& knownHosts);
    std::uint32_t logIn(const Login& login, const std::string& sshDirectory,
                        const std::string& server);

    ssh_session m_ssh = nullptr;
    sftp_session m_sftp = nullptr;
};

struct SftpSession {
    SftpSession(Login sessionLogin, OpenConnectionCount openOfLogin)
        : login(std::move(sessionLogin)), openConnectionsOfLogin(std::move(openOfLogin)) {}

    const Login login;
    // The open connections of every session of this login.
    const OpenConnectionCount openConnectionsOfLogin;
    // Counts the open connection; guarded by useMutex.
    CountedConnection counted;
    // Held for a whole call: two calls with one login take turns.
    std::mutex useMutex;
    // Guarded by useMutex; null while no connection is open.
    std::unique_ptr<SftpConnection> connection;
    // Where the login starts and where the session is now, absolute; empty
    // until the first connection told them. Guarded by useMutex.
    std::string loginDirectory;
    std::string directory;
    // The socket of the open connection, for a logoff on another thread.
    std::atomic<int> socketFd{-1};
};

// What a call's step gets: the connection and the session's directory.
class SftpContext {
  public:
    explicit SftpContext(SftpSession& session) : m_session(session) {}
    sftp_session sftp() const { return m_session.connection->sftp(); }
    SftpConnection& connection() const { return *m_session.connection; }
    const Login& login() const { return m_session.login; }
    const std::string& host() const { return m_session.login.host; }
    const std::string& loginDirectory() const { return m_session.loginDirectory; }
    const std::string& directory() const { return m_session.directory; }
    void setDirectory(std::string path) { m_session.directory = std::move(path); }
    // name as a path the server understands: relative names are taken from
    // the current directory.
    std::string pathOf(std::string_view name) const;
    const Timeouts& timeouts() const { return m_timeouts; }
    // The connection cannot be used again (a failed transfer left answers
    // on their way).
    void dropWhenDone() { m_drop = true; }
    bool dropping() const { return m_drop; }
    // A cancelled transfer collected every answer it waited for: the
    // connection stays for the next call.
    void keepAfterCancel() { m_keepAfterCancel = true; }
    bool keptAfterCancel() const { return m_keepAfterCancel && !m_drop; }

  private:
    SftpSession& m_session;
    Timeouts m_timeouts = Timeouts::fromEnvironment();
    bool m_drop = false;
    bool m_keepAfterCancel = false;
};

// What an SFTP status code means, for a refusal that came without a text.
const char* sftpStatusText(int status);

// Runs one call for an sftp:// login: takes the session's turn, opens the
// connection when there is none, runs step and sets the thread's error code.
// Returns 0 or 1.
int runSftpOperation(std::string_view host, std::string_view userId, std::string_view password,
                     std::string_view account,
                     const std::function<std::uint32_t(SftpContext&)>& step);

// Closes every SFTP session (for ftpLogoff), breaking running calls.
void closeSftpSessions();
// Closes the SFTP session of the login on the calling thread's connection.
void closeSftpSession(const Login& login);

} // namespace ftp::detail
