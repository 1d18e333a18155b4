#pragma once
// Non-blocking TCP sockets with poll-based timeouts, and the registry through
// which a logoff on another thread shuts down the sockets of a running call
// and a cancelled transfer stops waiting.

#include "ftp/host_address.h"

#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ftp::detail {

struct Timeouts {
    int connectMs = 20000;
    int replyMs = 30000;
    int dataMs = 60000;

    // The defaults (the reply timeout as ftpSetReplyTimeout() set it),
    // overridden by QORFTP_FTP_CONNECT_TIMEOUT_MS, QORFTP_FTP_REPLY_TIMEOUT_MS
    // and QORFTP_FTP_DATA_TIMEOUT_MS.
    static Timeouts fromEnvironment();
};

// Cancelled: the transfer the socket serves was cancelled while it waited.
enum class IoStatus { Ok, Timeout, Closed, Reset, Error, Cancelled };

class CancelToken;
class AbortRegistry;

// Polls fd for the events; keeps the remaining time across EINTR. Errors and
// hang-ups count as ready: they show in the following call. While the
// registry holds a transfer's token the wait goes in slices and ends early
// (Cancelled) when the transfer is cancelled.
IoStatus waitForSocket(int fd, short events, int timeoutMs,
                       const AbortRegistry* registry = nullptr);

// Blocks SIGPIPE on the calling thread for its life, and takes back one that a
// write to a closed connection raised meanwhile: a server that goes away in
// the middle of a send (or sendfile, or TLS) must end the call, not the process.
class SigpipeGuard {
  public:
    SigpipeGuard();
    ~SigpipeGuard();
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

  private:
    bool m_wasPending = false;
    bool m_blocked = false;
};

class TlsStream;

// The sockets one connection has open. shutdownAll() may run on any thread:
// a socket is removed here before it is closed, so a shutdown never reaches a
// descriptor number that has since been reused.
class AbortRegistry {
  public:
    void add(int fd);
    void remove(int fd);
    // Shuts down every registered socket and every one added until clear().
    void shutdownAll();
    bool aborted() const;
    void clear();

    // While a call runs, its token: every wait of these sockets then looks
    // at it several times a second and gives up once it is cancelled.
    void setCancelToken(const CancelToken* token) { m_cancelToken.store(token); }
    const CancelToken* cancelToken() const { return m_cancelToken.load(); }
    bool cancelRequested() const;
    bool cancellable() const { return m_cancelToken.load() != nullptr; }

  private:
    mutable std::mutex m_mutex;
    std::vector<int> m_fds;
    bool m_aborted = false;
    std::atomic<const CancelToken*> m_cancelToken{nullptr};
};

// While it lives, a cancel of the token reaches every wait of the registry's
// sockets: the connect, the greeting, each reply, the data. The token that
// was there before comes back at its end.
class CancelScope {
  public:
    CancelScope(AbortRegistry& registry, const CancelToken& token)
        : m_registry(registry), m_previous(registry.cancelToken()) {
        m_registry.setCancelToken(&token);
    }
    ~CancelScope() { m_registry.setCancelToken(m_previous); }
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

  private:
    AbortRegistry& m_registry;
    const CancelToken* m_previous;
};

class Socket {
  public:
    Socket();
    Socket(int fd, AbortRegistry* registry);
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    AbortRegistry* registry() const { return m_registry; }
    // Closes the socket; a TLS stream first says close_notify, so that the
    // peer sees a complete stream.
    void close();
    // Closes with a reset instead of an orderly end, so that the peer cannot
    // take a cut-off stream for a complete one.
    void closeWithReset();
    // True when the transfer this socket serves was cancelled.
    bool cancelRequested() const { return m_registry != nullptr && m_registry->cancelRequested(); }

    // Ends what this side sends (close_notify on TLS, then FIN) and keeps
    // the socket open: closing it with unread bytes (a TLS session ticket)
    // would reset the connection, and the peer could lose the tail of the data.
    IoStatus endOfStream(int timeoutMs);

    // From now on everything moves through tls.
    void attachTls(std::unique_ptr<TlsStream> tls);
    TlsStream* tls() const { return m_tls.get(); }

    // Receives up to capacity bytes; got = 0 with Ok never happens (end of
    // stream is Closed). Waits at most timeoutMs for the first byte. On a TLS
    // socket these move the decrypted bytes.
    IoStatus receive(char* buffer, std::size_t capacity, std::size_t& got, int timeoutMs);
    // Sends everything; waits at most timeoutMs for each bit of progress.
    IoStatus sendAll(const char* data, std::size_t length, int timeoutMs);
    // Waits until the socket can be read (or written) without blocking.
    IoStatus waitReadable(int timeoutMs) const;
    IoStatus waitWritable(int timeoutMs) const;
    // True when a byte (or end of stream) is waiting, without blocking.
    bool readableNow() const;
    bool peerAddress(sockaddr_storage& address, socklen_t& length) const;

  private:
    int m_fd = -1;
    AbortRegistry* m_registry = nullptr;
    std::unique_ptr<TlsStream> m_tls;
};

// Resolves and connects to the host, trying every address. Returns 0 or an
// error code of the library.
std::uint32_t connectToHost(const HostAddress& address, int timeoutMs, AbortRegistry* registry,
                            Socket& out);

// Connects to the given address with a different port. Returns 0 or an error code.
std::uint32_t connectToAddress(const sockaddr_storage& address, socklen_t length,
                               std::uint16_t port, int timeoutMs, AbortRegistry* registry,
                               Socket& out);

} // namespace ftp::detail
