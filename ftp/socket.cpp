/*
 * Opens, waits on and closes the library's nonblocking TCP sockets, and works out the timeouts
 * from the environment and ftpSetReplyTimeout. connectToHost and connectToAddress both go through
 * connectOne, which wraps the new descriptor in a Socket registered with the AbortRegistry before
 * connecting, so a shutdownAll on another thread reaches even a pending connect. Every blocking
 * point (connect, receive, send and the explicit waits) goes through waitForSocket, which polls
 * within the timeout and, while the registry holds a cancel token, in slices that look at the
 * token. Once attachTls has run, a Socket hands its reads and writes to its TlsStream.
 */
#include "ftp/socket.h"

#include "ftp/cancel.h"
#include "ftp/ftp_library.h"
#include "ftp/host_address.h"
#include "ftp/tls_stream.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace ftp::detail {
namespace {

// Accepts only a whole decimal number from 1 to 86,400,000 ms (one day). Anything else gives
// fallback: an unset or empty variable, "0", a negative number, or "5000ms", where strtol stops at
// 'm'.
int timeoutFromEnvironment(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value <= 0 || value > 24L * 3600 * 1000) {
        return fallback;
    }
    return static_cast<int>(value);
}

// The caller's reply timeout (ftpSetReplyTimeout()).
std::atomic<int> g_replyTimeoutMs{Timeouts{}.replyMs};

// How often a wait of a cancellable transfer looks at its token.
constexpr long long cancelSliceMs = 100;

// Only the errno values of a connection dropped by the peer become Reset; every other errno is
// Error.
IoStatus statusOfErrno(int error) {
    if (error == ECONNRESET || error == EPIPE || error == ECONNABORTED) {
        return IoStatus::Reset;
    }
    return IoStatus::Error;
}

constexpr int connectSliceMs = 200;

// Socket takes fd at once, so it is registered before connect and is unregistered and closed on
// every early return; out is assigned only on success.
std::uint32_t connectOne(const sockaddr* address, socklen_t length, int timeoutMs,
                         AbortRegistry* registry, Socket& out) {
    const int fd =
        ::socket(address->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        return FTP_ERR_SOCKET;
    }
    Socket socket(fd, registry);
    if (::connect(fd, address, length) != 0) {
        if (errno != EINPROGRESS) {
            return FTP_ERR_CONNECT;
        }
        // In slices, so that a logoff need not wait for a dead server's timeout.
        IoStatus status = IoStatus::Timeout;
        // With timeoutMs 500 the waits are 200, 200 and 100 ms. A timeoutMs of zero or less runs
        // no wait and leaves status Timeout. An aborted registry also ends the loop.
        for (int left = timeoutMs; left > 0; left -= connectSliceMs) {
            status = waitForSocket(fd, POLLOUT, std::min(left, connectSliceMs), registry);
            if (status != IoStatus::Timeout || (registry != nullptr && registry->aborted())) {
                break;
            }
        }
        if (status == IoStatus::Timeout) {
            return FTP_ERR_TIMEOUT;
        }
        if (status == IoStatus::Cancelled) {
            return FTP_ERR_ABORTED;
        }
        if (status != IoStatus::Ok) {
            return FTP_ERR_SOCKET;
        }
        // POLLOUT only says the connect finished; SO_ERROR says whether it worked, and ETIMEDOUT
        // maps to a timeout, not a connect error.
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            return FTP_ERR_SOCKET;
        }
        if (error != 0) {
            return error == ETIMEDOUT ? FTP_ERR_TIMEOUT : FTP_ERR_CONNECT;
        }
    }
    out = std::move(socket);
    return 0;
}

struct AddrInfoDeleter {
    void operator()(addrinfo* list) const { ::freeaddrinfo(list); }
};

} // namespace

// The deadline is fixed on entry, so an EINTR or a slice recomputes what is left instead of
// restarting the wait. A token already cancelled returns Cancelled before any poll.
IoStatus waitForSocket(int fd, short events, int timeoutMs, const AbortRegistry* registry) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (registry != nullptr && registry->cancelRequested()) {
            return IoStatus::Cancelled;
        }
        const auto left = std::max<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count(),
            0);
        const bool sliced = registry != nullptr && registry->cancellable();
        // With a token and timeoutMs 250 the polls are 100, 100 and 50 ms, and only the last,
        // where wait equals left, can give Timeout; without one a single poll takes it all.
        const long long wait = sliced ? std::min(left, cancelSliceMs) : left;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(wait));
        if (ready > 0) {
            return IoStatus::Ok; // errors and hang-ups show in the following call
        }
        if (ready == 0 && wait == left) {
            return IoStatus::Timeout;
        }
        if (ready < 0 && errno != EINTR) {
            return IoStatus::Error;
        }
    }
}

// m_blocked is set only when this call did the blocking, that is when SIGPIPE was not blocked
// already.
SigpipeGuard::SigpipeGuard() {
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    m_wasPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t old;
    m_blocked = ::pthread_sigmask(SIG_BLOCK, &pipe, &old) == 0 && sigismember(&old, SIGPIPE) == 0;
}

SigpipeGuard::~SigpipeGuard() {
    if (!m_blocked) {
        return; // blocked before us: whoever blocked it looks after it
    }
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // A SIGPIPE raised while blocked stays pending; taking it here keeps the unblock from
    // delivering it. One already pending before the guard is left to be delivered.
    if (!m_wasPending) {
        const timespec now{0, 0};
        while (::sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
        }
    }
    ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
}

// The reply default is what ftpSetReplyTimeout stored, so a valid environment value wins over the
// setter.
Timeouts Timeouts::fromEnvironment() {
    Timeouts timeouts;
    timeouts.connectMs =
        timeoutFromEnvironment("QORFTP_FTP_CONNECT_TIMEOUT_MS", timeouts.connectMs);
    timeouts.replyMs =
        timeoutFromEnvironment("QORFTP_FTP_REPLY_TIMEOUT_MS", g_replyTimeoutMs.load());
    timeouts.dataMs = timeoutFromEnvironment("QORFTP_FTP_DATA_TIMEOUT_MS", timeouts.dataMs);
    return timeouts;
}

// A socket added after shutdownAll and before clear is shut down at once, so a connection opened
// after a logoff fails instead of waiting.
void AbortRegistry::add(int fd) {
    std::lock_guard lock(m_mutex);
    m_fds.push_back(fd);
    if (m_aborted) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

void AbortRegistry::remove(int fd) {
    std::lock_guard lock(m_mutex);
    m_fds.erase(std::remove(m_fds.begin(), m_fds.end(), fd), m_fds.end());
}

void AbortRegistry::shutdownAll() {
    std::lock_guard lock(m_mutex);
    m_aborted = true;
    for (const int fd : m_fds) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

bool AbortRegistry::aborted() const {
    std::lock_guard lock(m_mutex);
    return m_aborted;
}

void AbortRegistry::clear() {
    std::lock_guard lock(m_mutex);
    m_aborted = false;
}

bool AbortRegistry::cancelRequested() const {
    // The token is read atomically without the mutex, so every wait can look at it cheaply.
    const CancelToken* token = m_cancelToken.load(std::memory_order_relaxed);
    return token != nullptr && token->cancelled();
}

Socket::Socket() = default;

Socket::Socket(int fd, AbortRegistry* registry) : m_fd(fd), m_registry(registry) {
    if (m_registry != nullptr) {
        m_registry->add(m_fd);
    }
}

Socket::~Socket() {
    close();
}

// The registry entry is keyed by descriptor number, so a move needs no re-registration; the
// emptied source's destructor does nothing.
Socket::Socket(Socket&& other) noexcept
    : m_fd(other.m_fd), m_registry(other.m_registry), m_tls(std::move(other.m_tls)) {
    other.m_fd = -1;
    other.m_registry = nullptr;
}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_registry = other.m_registry;
        m_tls = std::move(other.m_tls);
        other.m_fd = -1;
        other.m_registry = nullptr;
    }
    return *this;
}

void Socket::close() {
    if (m_fd < 0) {
        return;
    }
    if (m_tls) {
        // A timeout of 0 tries close_notify once, without waiting for the socket to become
        // writable.
        m_tls->closeNotify(0);
        m_tls.reset();
    }
    if (m_registry != nullptr) {
        // Unregistering under the registry's mutex before ::close lets a concurrent shutdownAll
        // finish with this number before it can be reused.
        m_registry->remove(m_fd);
    }
    ::close(m_fd);
    m_fd = -1;
}

// The stream goes first, so close() finds no TLS stream and sends no close_notify; zero-time
// linger makes the close send a reset.
void Socket::closeWithReset() {
    // No close_notify: that would tell the peer the stream is complete.
    m_tls.reset();
    if (m_fd >= 0) {
        const linger reset{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    close();
}

// Needs an open socket. The first failure is returned: a close_notify Timeout stays even when the
// shutdown then fails.
IoStatus Socket::endOfStream(int timeoutMs) {
    IoStatus status = IoStatus::Ok;
    if (m_tls) {
        status = m_tls->closeNotify(timeoutMs);
    }
    if (::shutdown(m_fd, SHUT_WR) != 0 && status == IoStatus::Ok) {
        status = statusOfErrno(errno);
    }
    return status;
}

void Socket::attachTls(std::unique_ptr<TlsStream> tls) {
    m_tls = std::move(tls);
}

// timeoutMs bounds each wait for data, not the whole call; EINTR retries recv at once.
IoStatus Socket::receive(char* buffer, std::size_t capacity, std::size_t& got, int timeoutMs) {
    if (m_tls) {
        return m_tls->receive(buffer, capacity, got, timeoutMs);
    }
    got = 0;
    for (;;) {
        const ssize_t count = ::recv(m_fd, buffer, capacity, 0);
        if (count > 0) {
            got = static_cast<std::size_t>(count);
            return IoStatus::Ok;
        }
        if (count == 0) {
            return IoStatus::Closed;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return statusOfErrno(errno);
        }
        const IoStatus status = waitForSocket(m_fd, POLLIN, timeoutMs, m_registry);
        if (status != IoStatus::Ok) {
            return status;
        }
    }
}

IoStatus Socket::sendAll(const char* data, std::size_t length, int timeoutMs) {
    if (m_tls) {
        return m_tls->sendAll(data, length, timeoutMs);
    }
    while (length > 0) {
        const ssize_t count = ::send(m_fd, data, length, MSG_NOSIGNAL);
        if (count > 0) {
            data += count;
            length -= static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            return statusOfErrno(errno);
        }
        // The timeout restarts with each stall, so a slow peer can take longer in all: three 20 s
        // stalls pass under a 30 s timeout.
        const IoStatus status = waitForSocket(m_fd, POLLOUT, timeoutMs, m_registry);
        if (status != IoStatus::Ok) {
            return status;
        }
    }
    return IoStatus::Ok;
}

IoStatus Socket::waitReadable(int timeoutMs) const {
    return waitForSocket(m_fd, POLLIN, timeoutMs, m_registry);
}

IoStatus Socket::waitWritable(int timeoutMs) const {
    return waitForSocket(m_fd, POLLOUT, timeoutMs, m_registry);
}

// poll reports hang-ups and errors unasked, so this is also true on a broken connection.
bool Socket::readableNow() const {
    if (m_tls) {
        return m_tls->readableNow();
    }
    pollfd entry{m_fd, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}

bool Socket::peerAddress(sockaddr_storage& address, socklen_t& length) const {
    length = sizeof address;
    return ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
}

// The port text must be numeric. Addresses are tried in resolver order; the search stops on
// success, an abort or an aborted registry, and otherwise returns the last address's error.
std::uint32_t connectToHost(const HostAddress& parsed, int timeoutMs, AbortRegistry* registry,
                            Socket& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (::getaddrinfo(parsed.host.c_str(), parsed.port.c_str(), &hints, &list) != 0 ||
        list == nullptr) {
        return FTP_ERR_HOST_NOT_FOUND;
    }
    const std::unique_ptr<addrinfo, AddrInfoDeleter> owner(list);
    std::uint32_t error = FTP_ERR_CONNECT;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        error = connectOne(entry->ai_addr, entry->ai_addrlen, timeoutMs, registry, out);
        if (error == 0 || error == FTP_ERR_ABORTED ||
            (registry != nullptr && registry->aborted())) {
            break;
        }
    }
    return error;
}

std::uint32_t connectToAddress(const sockaddr_storage& address, socklen_t length,
                               std::uint16_t port, int timeoutMs, AbortRegistry* registry,
                               Socket& out) {
    // Only the port is replaced; families other than IPv4 and IPv6 give FTP_ERR_SOCKET.
    sockaddr_storage target = address;
    if (target.ss_family == AF_INET) {
        reinterpret_cast<sockaddr_in*>(&target)->sin_port = htons(port);
    } else if (target.ss_family == AF_INET6) {
        reinterpret_cast<sockaddr_in6*>(&target)->sin6_port = htons(port);
    } else {
        return FTP_ERR_SOCKET;
    }
    return connectOne(reinterpret_cast<const sockaddr*>(&target), length, timeoutMs, registry, out);
}

} // namespace ftp::detail

int ftpSetReplyTimeout(int milliseconds) {
    // Values under 1000 ms are raised: 250 stores 1000.
    ftp::detail::g_replyTimeoutMs.store(std::max(milliseconds, 1000));
    return 0;
}

int ftpReplyTimeout() {
    return ftp::detail::Timeouts::fromEnvironment().replyMs;
}
