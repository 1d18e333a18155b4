#include "ftp/sftp_session.h"

#include "ftp/error_state.h"
#include "ftp/ftp_library.h"
#include "ftp/host_address.h"
#include "ftp/log_sink.h"
#include "ftp/session_pool.h"
#include "ftp/sftp_keys.h"
#include "ftp/sftp_silence_watch.h"

#include "ftp/cancel.h"

#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace ftp::detail {
namespace {

std::atomic<FtpHostKeyCallback> g_hostKeyCallback{nullptr};

std::mutex g_poolMutex;

std::map<std::pair<Login, int>, std::shared_ptr<SftpSession>>& pool() {
    static std::map<std::pair<Login, int>, std::shared_ptr<SftpSession>> sessions;
    return sessions;
}

std::shared_ptr<SftpSession> sftpSessionFor(const Login& login) {
    std::lock_guard lock(g_poolMutex);
    auto& entry = pool()[{login, chosenConnection()}];
    if (!entry) {
        entry = std::make_shared<SftpSession>(login, openConnectionsOf(login));
    }
    return entry;
}

// Closes the session's connection, breaking a call that runs on it.
void closeSession(SftpSession& session) {
    std::unique_lock turn(session.useMutex, std::try_to_lock);
    if (!turn.owns_lock()) {
        if (const int fd = session.socketFd.load(); fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
        }
        turn.lock();
    }
    session.socketFd.store(-1);
    session.connection.reset();
    session.counted.countIn(nullptr);
}

// The user's ~/.ssh: $HOME first, as OpenSSH does, else the password entry.
std::string userSshDirectory() {
    const char* home = std::getenv("HOME");
    std::string directory = home != nullptr ? home : "";
    if (directory.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid())) {
            directory = entry->pw_dir;
        }
    }
    return directory + "/.ssh";
}

void setTimeout(ssh_session ssh, int milliseconds) {
    long seconds = milliseconds / 1000;
    long micros = static_cast<long>(milliseconds % 1000) * 1000;
    ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT, &seconds);
    ssh_options_set(ssh, SSH_OPTIONS_TIMEOUT_USEC, &micros);
}

// A name that does not resolve is told apart from a server that cannot be reached.
bool resolves(const HostAddress& address) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &found) != 0) {
        return false;
    }
    ::freeaddrinfo(found);
    return true;
}

struct KeyHolder {
    ssh_key key = nullptr;
    ~KeyHolder() { ssh_key_free(key); }
};

} // namespace

const char* sftpStatusText(int status) {
    switch (status) {
    case SSH_FX_NO_SUCH_FILE:
    case SSH_FX_NO_SUCH_PATH:
        return "No such file or directory";
    case SSH_FX_PERMISSION_DENIED:
        return "Permission denied";
    case SSH_FX_FILE_ALREADY_EXISTS:
        return "File already exists";
    case SSH_FX_OP_UNSUPPORTED:
        return "Operation not supported by the server";
    case SSH_FX_WRITE_PROTECT:
        return "Write protected";
    default:
        return "Failure";
    }
}

SftpConnection::~SftpConnection() {
    if (m_sftp != nullptr) {
        sftp_free(m_sftp);
    }
    if (m_ssh != nullptr) {
        ssh_disconnect(m_ssh);
        ssh_free(m_ssh);
    }
}

int SftpConnection::socketFd() const {
    return m_ssh != nullptr ? ssh_get_fd(m_ssh) : -1;
}

std::uint32_t SftpConnection::open(const Login& login, const Timeouts& timeouts,
                                   SilenceWatch& silence) {
    HostAddress address;
    if (!parseHostText(login.host, address) || address.scheme != HostScheme::Sftp ||
        !resolves(address)) {
        return FTP_ERR_HOST_NOT_FOUND;
    }
    m_ssh = ssh_new();
    if (m_ssh == nullptr) {
        return FTP_ERR_SOCKET;
    }
    const std::string sshDirectory = userSshDirectory();
    const std::string knownHosts = sshDirectory + "/known_hosts";
    const int port = std::atoi(address.port.c_str());
    const int noConfig = 0;
    ssh_options_set(m_ssh, SSH_OPTIONS_HOST, address.host.c_str());
    ssh_options_set(m_ssh, SSH_OPTIONS_PORT, &port);
    // Each SFTP request waits for its answer: Nagle's delay would hold every
    // small request back for the acknowledgement of the one before.
    const int noDelay = 1;
    ssh_options_set(m_ssh, SSH_OPTIONS_NODELAY, &noDelay);
    // The user's ~/.ssh/config could send the session elsewhere than the
    // host entry says.
    ssh_options_set(m_ssh, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
    ssh_options_set(m_ssh, SSH_OPTIONS_SSH_DIR, sshDirectory.c_str());
    ssh_options_set(m_ssh, SSH_OPTIONS_KNOWNHOSTS, knownHosts.c_str());
    if (!login.userId.empty()) {
        ssh_options_set(m_ssh, SSH_OPTIONS_USER, login.userId.c_str());
    }
    if (const std::uint32_t error = connectSession(timeouts.connectMs, silence.cancelToken())) {
        if (error != FTP_ERR_ABORTED && logging()) {
            logLine(FtpLogKind::Note, login.host,
                    "SSH connection failed: " + std::string(ssh_get_error(m_ssh)));
        }
        return error;
    }
    setTimeout(m_ssh, timeouts.replyMs);
    silence.watch(ssh_get_fd(m_ssh));
    const std::string server = hostAndPort(address);
    if (const std::uint32_t error = checkHostKey(server, knownHosts)) {
        return error;
    }
    if (const std::uint32_t error = logIn(login, sshDirectory, server)) {
        return error;
    }
    m_sftp = sftp_new(m_ssh);
    if (m_sftp == nullptr || sftp_init(m_sftp) != SSH_OK) {
        return encryptionFailed(FTP_SSH_FAILED);
    }
    if (logging()) {
        logLine(FtpLogKind::Note, login.host, "SFTP session over SSH");
    }
    return 0;
}

// libssh connects in steps here rather than in one blocking call, so that the
// user's cancel reaches a server that takes the connection and says nothing.
std::uint32_t SftpConnection::connectSession(int timeoutMs, const CancelToken* cancel) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    setTimeout(m_ssh, timeoutMs);
    ssh_set_blocking(m_ssh, 0);
    int result = SSH_AGAIN;
    while ((result = ssh_connect(m_ssh)) == SSH_AGAIN) {
        if (cancel != nullptr && cancel->cancelled()) {
            return FTP_ERR_ABORTED;
        }
        if (Clock::now() >= deadline) {
            return FTP_ERR_TIMEOUT;
        }
        // Each step waits for the server's bytes; one that must send first
        // (after the TCP connect) goes on after a short look.
        if (const int fd = ssh_get_fd(m_ssh); fd >= 0) {
            pollfd entry{fd, POLLIN, 0};
            ::poll(&entry, 1, 20);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ssh_set_blocking(m_ssh, 1);
    if (result == SSH_OK) {
        return 0;
    }
    const std::string why = ssh_get_error(m_ssh);
    return why.find("imeout") != std::string::npos ? FTP_ERR_TIMEOUT : FTP_ERR_CONNECT;
}

std::uint32_t SftpConnection::checkHostKey(const std::string& server,
                                           const std::string& knownHosts) {
    const ssh_known_hosts_e known = ssh_session_is_known_server(m_ssh);
    if (known == SSH_KNOWN_HOSTS_OK) {
        return 0;
    }
    // A key of another type than the known one is as suspicious as a changed
    // key: OpenSSH refuses it too.
    if (known == SSH_KNOWN_HOSTS_CHANGED || known == SSH_KNOWN_HOSTS_OTHER) {
        return encryptionFailed(FTP_SSH_HOST_KEY_CHANGED);
    }
    if (known == SSH_KNOWN_HOSTS_ERROR) {
        return encryptionFailed(FTP_SSH_FAILED);
    }
    KeyHolder key;
    unsigned char* hash = nullptr;
    std::size_t hashLength = 0;
    if (ssh_get_server_publickey(m_ssh, &key.key) != SSH_OK ||
        ssh_get_publickey_hash(key.key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLength) != 0) {
        return encryptionFailed(FTP_SSH_FAILED);
    }
    char* fingerprint = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLength);
    ssh_clean_pubkey_hash(&hash);
    const std::string sha256 = fingerprint != nullptr ? fingerprint : "";
    ssh_string_free_char(fingerprint);
    const FtpHostKeyCallback callback = g_hostKeyCallback.load();
    const FtpHostKey shown{server, ssh_key_type_to_char(ssh_key_type(key.key)), sha256, knownHosts};
    int answer = FTP_CERTIFICATE_REFUSED;
    if (!sha256.empty() && callback != nullptr) {
        const SilenceWatch::Pause userAsked;
        answer = callback(shown);
    }
    if (answer == FTP_CERTIFICATE_TRUSTED_FOR_SESSION) {
        return 0; // the user's trust lasts while the program runs: not written down
    }
    if (answer != FTP_CERTIFICATE_TRUSTED) {
        return encryptionFailed(FTP_SSH_HOST_KEY_UNKNOWN);
    }
    // Written the OpenSSH way: "[host]:port type key" (the host alone on port 22).
    if (ssh_session_update_known_hosts(m_ssh) != SSH_OK) {
        return encryptionFailed(FTP_SSH_FAILED);
    }
    return 0;
}

std::uint32_t SftpConnection::logIn(const Login& login, const std::string& sshDirectory,
                                    const std::string& server) {
    // Asks the server which methods it takes; a server may take none at all.
    int result = ssh_userauth_none(m_ssh, nullptr);
    if (result == SSH_AUTH_SUCCESS) {
        return 0;
    }
    const int methods = ssh_userauth_list(m_ssh, nullptr);
    if ((methods & SSH_AUTH_METHOD_PUBLICKEY) != 0) {
        // The agent first, then the keys in ~/.ssh.
        if (std::getenv("SSH_AUTH_SOCK") != nullptr &&
            ssh_userauth_agent(m_ssh, nullptr) == SSH_AUTH_SUCCESS) {
            return 0;
        }
        if (logInWithUserKeys(m_ssh, sshDirectory, server)) {
            return 0;
        }
    }
    if ((methods & SSH_AUTH_METHOD_PASSWORD) != 0 && !login.password.empty() &&
        ssh_userauth_password(m_ssh, nullptr, login.password.c_str()) == SSH_AUTH_SUCCESS) {
        return 0;
    }
    if (ssh_get_status(m_ssh) & (SSH_CLOSED | SSH_CLOSED_ERROR)) {
        return FTP_ERR_CLOSED;
    }
    return FTP_ERR_LOGIN;
}

std::uint32_t SftpConnection::failure(std::string_view name) const {
    const int status = sftp_get_error(m_sftp);
    if (status == SSH_FX_OK || status == SSH_FX_CONNECTION_LOST || status == SSH_FX_NO_CONNECTION ||
        !ssh_is_connected(m_ssh)) {
        return FTP_ERR_CLOSED;
    }
    noteRefusal(std::string(name) + ": " + sftpStatusText(status));
    return FTP_ERR_REFUSED;
}

std::string SftpContext::pathOf(std::string_view name) const {
    if (!name.empty() && name.front() == '/') {
        return std::string(name);
    }
    const std::string& base = m_session.directory;
    if (name.empty() || name == ".") {
        return base;
    }
    return base == "/" ? "/" + std::string(name) : base + "/" + std::string(name);
}

int runSftpOperation(std::string_view host, std::string_view userId, std::string_view password,
                     std::string_view account,
                     const std::function<std::uint32_t(SftpContext&)>& step) {
    const std::shared_ptr<SftpSession> session = sftpSessionFor(
        Login{std::string(host), std::string(userId), std::string(password), std::string(account)});
    std::lock_guard turn(session->useMutex);
    const SigpipeGuard sigpipeGuard;
    startCall();
    forgetRefusal();
    SftpContext context(*session);
    // libssh's SFTP requests wait for ever on a server that stopped answering,
    // and hear nothing of the user's cancel.
    const CancelToken cancel;
    SilenceWatch silence(context.timeouts().replyMs, &cancel);
    std::uint32_t error = 0;
    if (!session->connection) {
        auto connection = std::make_unique<SftpConnection>();
        error = connection->open(session->login, context.timeouts(), silence);
        if (error == 0) {
            session->connection = std::move(connection);
            session->socketFd.store(session->connection->socketFd());
            session->counted.countIn(session->openConnectionsOfLogin);
        } else {
            silence.stop(); // before the connection closes its socket
            if (outOfConnections(error, *session->openConnectionsOfLogin)) {
                error = FTP_ERR_TOO_MANY_CONNECTIONS;
            }
        }
    } else {
        silence.watch(session->connection->socketFd());
    }
    if (error == 0) {
        setLastProtection(FTP_PROTECTION_SSH);
    }
    if (error == 0 && session->loginDirectory.empty()) {
        // Where the server puts the login; the session starts there.
        char* home = sftp_canonicalize_path(context.sftp(), ".");
        if (home == nullptr) {
            error = context.connection().failure(".");
        } else {
            session->loginDirectory = home;
            ssh_string_free_char(home);
        }
    }
    if (error == 0) {
        if (session->directory.empty()) {
            session->directory = session->loginDirectory;
        }
        error = step(context);
    }
    silence.stop();
    if (silence.tripped()) {
        error = FTP_ERR_TIMEOUT;
    } else if (silence.cancelled()) {
        error = FTP_ERR_ABORTED;
    }
    // A refused request leaves the session in step, and so does a cancel that
    // collected the answers still on their way; anything else drops it.
    const bool inStep = error == FTP_ERR_REFUSED || error == FTP_ERR_LOCAL_FILE ||
                        (error == FTP_ERR_ABORTED && context.keptAfterCancel());
    if (context.dropping() || (error != 0 && !inStep)) {
        session->socketFd.store(-1);
        session->connection.reset();
        session->counted.countIn(nullptr);
    }
    return endCall(error, password, account);
}

void closeSftpSessions() {
    std::vector<std::shared_ptr<SftpSession>> sessions;
    {
        std::lock_guard lock(g_poolMutex);
        for (const auto& [key, session] : pool()) {
            sessions.push_back(session);
        }
    }
    for (const auto& session : sessions) {
        closeSession(*session);
    }
    // A key the user left out may be wanted after all on the next login.
    forgetSkippedKeys();
}

void closeSftpSession(const Login& login) {
    closeSession(*sftpSessionFor(login));
}

} // namespace ftp::detail

int ftpSetHostKeyCallback(FtpHostKeyCallback callback) {
    ftp::detail::g_hostKeyCallback.store(callback);
    return 0;
}
