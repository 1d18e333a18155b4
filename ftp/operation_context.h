#pragma once
// What one library call needs around its protocol steps: a usable connection
// of its session (opened again and returned to its directory when the server
// dropped it), and the decision whether the connection survives a failure.

#include "ftp/control_connection.h"
#include "ftp/session_pool.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace ftp::detail {

class OperationContext {
  public:
    explicit OperationContext(Session& session);

    // Makes the connection usable. withDirectory false: the call does not
    // depend on the current directory (an absolute CWD), so a replay of the
    // old directory is skipped.
    std::uint32_t connect(bool withDirectory);
    ControlConnection& connection() { return *m_session.connection; }
    AbortRegistry& registry() { return m_session.registry; }
    const Login& login() const { return m_session.login; }
    const std::vector<std::string>& directoryTrail() const { return m_session.directoryTrail; }
    const std::string& loginDirectory() const { return m_session.loginDirectory; }
    // Learns the login directory if it is not known yet (see Session).
    std::uint32_t findLoginDirectory();
    const Timeouts& timeouts() const { return m_timeouts; }

    // After a successful CWD argument (or CDUP as ".."): learns the new
    // directory, from PWD when the server tells it.
    void directoryChanged(std::string_view argument);
    // The connection's state is unknown after this call (a raw login command).
    void dropWhenDone() { m_drop = true; }
    // A local failure before anything was sent leaves the connection in step.
    void keepOnLocalError() { m_keepOnLocalError = true; }
    // A transfer that failed with all its replies read leaves it in step too:
    // a cancel whose ABOR the server answered in time, or a transfer the
    // server confirmed that came out short.
    void keepAfterCancel() { m_keepAfterCancel = true; }
    // Whether commands may go out before the answers to the ones before
    // are back; a server that seemed to lose such a command gets one at a
    // time from then on.
    bool pipelines() const { return !m_session.oneCommandAtATime; }
    void stopPipelining() { m_session.oneCommandAtATime = true; }

    // Ends the call: closes the connection unless the failure left it in step.
    void finish(std::uint32_t error);
    // True when error is the trace of a connection the server closed before
    // this call could use it: the call may run once more on a new connection.
    bool worthRetrying(std::uint32_t error) const;

  private:
    std::uint32_t openConnection();
    void learnLoginDirectory();
    std::uint32_t returnToDirectory();

    Session& m_session;
    Timeouts m_timeouts;
    bool m_reused = false;
    bool m_drop = false;
    bool m_keepOnLocalError = false;
    bool m_keepAfterCancel = false;
    bool m_skippedReturn = false;
};

// Runs one call of the library for the login: takes the session's turn,
// connects, runs step, retries once on a connection found closed, and sets
// the thread's error code. Returns 0 or 1.
int runOperation(std::string_view host, std::string_view userId, std::string_view password,
                 std::string_view account, bool withDirectory,
                 const std::function<std::uint32_t(OperationContext&)>& step);

} // namespace ftp::detail
