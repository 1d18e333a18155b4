#pragma once
// One TLS connection over a non-blocking socket: the handshake, reading and
// writing with poll-based timeouts, and the close_notify that ends a stream.

#include "ftp/socket.h"

#include <cstddef>
#include <cstdint>

#include <openssl/types.h>

namespace ftp::detail {

class TlsStream {
  public:
    // Takes ownership of ssl, which the caller has set up as a client on fd.
    // Waits end early when the registry's transfer is cancelled.
    TlsStream(SSL* ssl, int fd, const AbortRegistry* registry);
    ~TlsStream();
    TlsStream(const TlsStream&) = delete;
    TlsStream& operator=(const TlsStream&) = delete;

    SSL* ssl() const { return m_ssl; }

    // The client handshake, all of it within timeoutMs.
    IoStatus handshake(int timeoutMs);
    // As Socket::receive: at least one byte, and whatever more is already
    // decrypted or waiting, up to capacity.
    IoStatus receive(char* buffer, std::size_t capacity, std::size_t& got, int timeoutMs);
    // As Socket::sendAll.
    IoStatus sendAll(const char* data, std::size_t length, int timeoutMs);
    // True when application data or the end of the stream waits; a record
    // that carries only TLS housekeeping (a session ticket) does not count.
    bool readableNow();

    // True when the peer ended the stream without close_notify: the bytes
    // so far may be all it meant to send, or someone cut the connection.
    bool endedWithoutCloseNotify() const { return m_endedBare; }

    // True when the kernel encrypts what is sent (kernel TLS), so that a file
    // can go out with sendFile().
    bool kernelSends() const;
    // Sends up to length bytes of fd from offset through the kernel; as sendfile().
    long sendFile(int fd, std::int64_t offset, std::size_t length);

    // Sends close_notify, waiting at most timeoutMs for room to send it but
    // not for the peer's answer: the end of an upload's data. Once only, and
    // nothing after a failure.
    IoStatus closeNotify(int timeoutMs);

  private:
    enum class Step { Done, WantRead, WantWrite, Closed, Failed };
    Step stepOf(int result);
    IoStatus statusOfFailure() const;

    SSL* m_ssl;
    int m_fd;
    const AbortRegistry* m_registry;
    bool m_failed = false;
    bool m_endedBare = false;
    IoStatus m_pending = IoStatus::Ok; // the end or failure met after bytes were read
    int m_lastErrno = 0;
};

} // namespace ftp::detail
