#include "ftp/operation_context.h"

#include "ftp/cancel.h"
#include "ftp/error_state.h"
#include "ftp/ftp_library.h"

namespace ftp::detail {

OperationContext::OperationContext(Session& session)
    : m_session(session), m_timeouts(Timeouts::fromEnvironment()) {}

std::uint32_t OperationContext::connect(bool withDirectory) {
    if (m_session.connection && m_session.connection->closedWhileIdle()) {
        m_session.connection.reset(); // 421 or end of stream while idle
    }
    m_reused = static_cast<bool>(m_session.connection);
    if (!m_reused) {
        if (const std::uint32_t error = openConnection()) {
            return error;
        }
        if (withDirectory) {
            if (const std::uint32_t error = returnToDirectory()) {
                return error;
            }
        } else if (!m_session.directoryTrail.empty()) {
            m_skippedReturn = true;
        }
    }
    m_session.connection->mark();
    setLastProtection(m_session.connection->protection());
    return 0;
}

std::uint32_t OperationContext::openConnection() {
    auto connection = std::make_unique<ControlConnection>(m_session.registry, m_timeouts);
    const std::uint32_t error = connection->open(m_session.login);
    if (error != 0) {
        return outOfConnections(error, *m_session.openConnectionsOfLogin)
                   ? FTP_ERR_TOO_MANY_CONNECTIONS
                   : error;
    }
    connection->countIn(m_session.openConnectionsOfLogin);
    m_session.connection = std::move(connection);
    if (m_session.wantsLoginDirectory && m_session.loginDirectory.empty()) {
        learnLoginDirectory();
    }
    return 0;
}

// Directories named relative to where the login starts need that place as an
// absolute path: PWD tells it while nothing has moved the connection yet.
std::uint32_t OperationContext::findLoginDirectory() {
    m_session.wantsLoginDirectory = true;
    if (!m_session.loginDirectory.empty()) {
        return 0;
    }
    if (m_session.directoryTrail.empty()) {
        learnLoginDirectory();
        return 0;
    }
    // The connection has moved: a new one starts where the login starts.
    m_session.connection.reset();
    if (const std::uint32_t error = openConnection()) {
        return error;
    }
    return returnToDirectory();
}

void OperationContext::learnLoginDirectory() {
    Reply reply;
    if (connection().command("PWD", {}, reply) == 0 && reply.code == 257) {
        const std::string path = parsePwdPath(reply.text);
        if (!path.empty() && path.front() == '/') {
            m_session.loginDirectory = path;
        }
    }
}

std::uint32_t OperationContext::returnToDirectory() {
    for (const std::string& directory : m_session.directoryTrail) {
        Reply reply;
        const std::uint32_t error = connection().command("CWD", directory, reply);
        if (error != 0 || reply.kind() != 2) {
            // The connection is not where its callers think: never leave it
            // open in another directory.
            m_drop = true;
            return error != 0 ? error : refusalOf(reply);
        }
    }
    return 0;
}

void OperationContext::directoryChanged(std::string_view argument) {
    auto& trail = m_session.directoryTrail;
    Reply reply;
    const std::uint32_t error = connection().command("PWD", {}, reply);
    const std::string path = error == 0 && reply.code == 257 ? parsePwdPath(reply.text) : "";
    if (!path.empty() && path.front() == '/') {
        trail.assign(1, path);
        return;
    }
    if (error != 0) {
        m_drop = true;
    }
    if (argument.empty()) {
        return; // a bare CWD goes wherever the server likes; PWD did not say
    }
    if (argument.front() == '/') {
        trail.clear();
    }
    trail.emplace_back(argument);
}

void OperationContext::finish(std::uint32_t error) {
    const bool inStep = error == FTP_ERR_REFUSED || error == FTP_ERR_NOT_SENT ||
                        (error == FTP_ERR_LOCAL_FILE && m_keepOnLocalError) ||
                        (error == FTP_ERR_ABORTED && m_keepAfterCancel);
    // A failed call that skipped the return leaves the connection in the
    // login directory, not where the trail says.
    if (m_drop || (error != 0 && (!inStep || m_skippedReturn))) {
        m_session.connection.reset();
    }
}

bool OperationContext::worthRetrying(std::uint32_t error) const {
    if (!m_reused || error != FTP_ERR_CLOSED || !m_session.connection) {
        return false;
    }
    const ControlConnection& connection = *m_session.connection;
    return connection.repliesSinceMark() == 0 ||
           (connection.repliesSinceMark() == 1 && connection.firstCodeSinceMark() == 421);
}

int runOperation(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, bool withDirectory,
                 const std::function<std::uint32_t(OperationContext&)>& step) {
    const std::shared_ptr<Session> session = sessionFor(
        Login{std::string(host), std::string(userId), std::string(password), std::string(account)});
    std::lock_guard turn(session->useMutex);
    const SigpipeGuard sigpipeGuard;
    // The user's cancel ends the call in any wait, not only in a transfer's:
    // a server that accepts the connection and never answers included.
    const CancelToken cancel;
    const CancelScope cancelScope(session->registry, cancel);
    startCall();
    std::uint32_t error = 0;
    forgetRefusal();
    if (session->registry.aborted()) {
        error = FTP_ERR_ABORTED; // a logoff is closing this connection
    } else {
        for (int attempt = 0; attempt < 2; ++attempt) {
            forgetRefusal();
            OperationContext context(*session);
            error = context.connect(withDirectory);
            if (error == 0) {
                error = step(context);
            }
            const bool retry =
                attempt == 0 && context.worthRetrying(error) && !session->registry.aborted();
            if (retry) {
                session->connection.reset();
                continue;
            }
            if (session->registry.aborted() && error != 0) {
                error = FTP_ERR_ABORTED;
            }
            context.finish(error);
            break;
        }
    }
    return endCall(error, password, account);
}

} // namespace ftp::detail
