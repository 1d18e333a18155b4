#pragma once
// Non-blocking TCP sockets with poll-based timeouts, and the registry through
// which a logoff on another thread shuts down the sockets of a running call
// and a cancelled transfer stops waiting.

#include <sys/socket.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ftp::detail {

struct Timeouts {
    int connectMs = 20000;
    int replyMs = 60000;
    int dataMs = 60000;

    // The defaults, overridden by QORFTP_FTP_CONNECT_TIMEOUT_MS,
    // QORFTP_FTP_REPLY_TIMEOUT_MS and QORFTP_FTP_DATA_TIMEOUT_MS.
    static Timeouts fromEnvironment();
};

// Cancelled: the transfer the socket serves was cancelled while it waited.
enum class IoStatus { Ok, Timeout, Closed, Reset, Error, Cancelled };

class CancelToken;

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

    // While a transfer runs, its token: every wait of these sockets then looks
    // at it several times a second and gives up once it is cancelled.
    void setCancelToken(const CancelToken* token) { m_cancelToken.store(token); }
    bool cancelRequested() const;
    bool cancellable() const { return m_cancelToken.load() != nullptr; }

  private:
    mutable std::mutex m_mutex;
    std::vector<int> m_fds;
    bool m_aborted = false;
    std::atomic<const CancelToken*> m_cancelToken{nullptr};
};

class Socket {
  public:
    Socket() = default;
    Socket(int fd, AbortRegistry* registry);
    ~Socket();
    Socket(Socket&& other) noexcept;
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool valid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void close();
    // Closes with a reset instead of an orderly end, so that the peer cannot
    // take a cut-off stream for a complete one.
    void closeWithReset();
    // True when the transfer this socket serves was cancelled.
    bool cancelRequested() const { return m_registry != nullptr && m_registry->cancelRequested(); }

    // Receives up to capacity bytes; got = 0 with Ok never happens (end of
    // stream is Closed). Waits at most timeoutMs for the first byte.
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
};

// Resolves and connects to host text ("host", "host:port", "[v6]:port"),
// trying every address. Returns 0 or an error code of the library.
std::uint32_t connectToHost(std::string_view hostText, int timeoutMs, AbortRegistry* registry,
                            Socket& out);

// Connects to the given address with a different port. Returns 0 or an error code.
std::uint32_t connectToAddress(const sockaddr_storage& address, socklen_t length,
                               std::uint16_t port, int timeoutMs, AbortRegistry* registry,
                               Socket& out);

} // namespace ftp::detail
