/*
 * Runs a TLS connection over an already connected nonblocking descriptor. Each operation empties
 * the error queue, calls OpenSSL, turns the result into a Step through stepOf and, on WantRead or
 * WantWrite, waits through waitForSocket with the registry, so timeouts and cancellation reach TLS
 * waits too. m_failed marks a stream on which no close_notify may go out, m_endedBare an end
 * without close_notify, and m_pending an end or failure held back behind bytes already returned.
 * The handshake must succeed before receive, sendAll or closeNotify.
 */
#include "ftp/tls_stream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <poll.h>

#include <cerrno>
#include <chrono>

namespace ftp::detail {
namespace {

// A passed deadline gives 0, so the next wait polls once without blocking and returns Timeout.
int remainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    return static_cast<int>(left > 0 ? left : 0);
}

} // namespace

TlsStream::TlsStream(SSL* ssl, int fd, const AbortRegistry* registry)
    : m_ssl(ssl), m_fd(fd), m_registry(registry) {}

TlsStream::~TlsStream() {
    SSL_free(m_ssl);
}

// Every OpenSSL call starts with an empty error queue of this thread, so that
// SSL_get_error() reads the outcome of that call and no older one.
TlsStream::Step TlsStream::stepOf(int result) {
    const int error = SSL_get_error(m_ssl, result);
    switch (error) {
    case SSL_ERROR_NONE:
        return Step::Done;
    case SSL_ERROR_WANT_READ:
        return Step::WantRead;
    case SSL_ERROR_WANT_WRITE:
        return Step::WantWrite;
    case SSL_ERROR_ZERO_RETURN:
        return Step::Closed;
    case SSL_ERROR_SSL:
        // The end of the stream without close_notify is an end all the same;
        // whether what came is whole is the transfer's to judge.
        if (ERR_GET_REASON(ERR_peek_error()) == SSL_R_UNEXPECTED_EOF_WHILE_READING) {
            // m_endedBare lets the transfer tell a cut connection from a complete one.
            m_endedBare = true;
            m_failed = true; // no close_notify can go out after it
            ERR_clear_error();
            return Step::Closed;
        }
        [[fallthrough]];
    default:
        // errno means something only for SSL_ERROR_SYSCALL, so it is kept for statusOfFailure;
        // other failures store 0 and map to Error.
        m_lastErrno = error == SSL_ERROR_SYSCALL ? errno : 0;
        m_failed = true;
        ERR_clear_error();
        return Step::Failed;
    }
}

IoStatus TlsStream::statusOfFailure() const {
    if (m_lastErrno == ECONNRESET || m_lastErrno == EPIPE || m_lastErrno == ECONNABORTED) {
        return IoStatus::Reset;
    }
    return IoStatus::Error;
}

IoStatus TlsStream::handshake(int timeoutMs) {
    // One deadline covers the whole handshake, not each round trip: a 10000 ms timeout is shared
    // by every wait of the exchange.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ERR_clear_error();
        const Step step = stepOf(SSL_connect(m_ssl));
        if (step == Step::Done) {
            return IoStatus::Ok;
        }
        if (step == Step::Closed || step == Step::Failed) {
            m_failed = true;
            return step == Step::Closed ? IoStatus::Closed : statusOfFailure();
        }
        const IoStatus status = waitForSocket(m_fd, step == Step::WantRead ? POLLIN : POLLOUT,
                                              remainingMs(deadline), m_registry);
        if (status != IoStatus::Ok) {
            return status;
        }
    }
}

IoStatus TlsStream::receive(char* buffer, std::size_t capacity, std::size_t& got, int timeoutMs) {
    got = 0;
    // A deferred end or failure is returned before OpenSSL is touched again.
    if (m_pending != IoStatus::Ok) {
        return m_pending;
    }
    for (;;) {
        ERR_clear_error();
        std::size_t count = 0;
        // Each read appends at got: with capacity 65536 and a first record of 16384 bytes, the
        // next read fills from offset 16384 while decrypted data is pending.
        const int result = SSL_read_ex(m_ssl, buffer + got, capacity - got, &count);
        const Step step = result == 1 ? Step::Done : stepOf(result);
        if (step == Step::Done) {
            got += count;
            // One record per read: take the records already received as well,
            // so that a large buffer fills without a system call per record.
            if (got < capacity && SSL_has_pending(m_ssl)) {
                continue;
            }
            return IoStatus::Ok;
        }
        IoStatus status = IoStatus::Ok;
        if (step == Step::Closed) {
            status = IoStatus::Closed;
        } else if (step == Step::Failed) {
            status = statusOfFailure();
        } else if (got == 0) {
            status = waitForSocket(m_fd, step == Step::WantRead ? POLLIN : POLLOUT, timeoutMs,
                                   m_registry);
            if (status == IoStatus::Ok) {
                continue;
            }
            return status;
        }
        if (got > 0) {
            // The bytes first; the end or the failure comes with the next call.
            m_pending = status;
            return IoStatus::Ok;
        }
        return status;
    }
}

IoStatus TlsStream::sendAll(const char* data, std::size_t length, int timeoutMs) {
    while (length > 0) {
        ERR_clear_error();
        std::size_t count = 0;
        // With partial writes a Done may move fewer than length bytes; the loop resends the rest,
        // and timeoutMs restarts with each wait.
        const int result = SSL_write_ex(m_ssl, data, length, &count);
        const Step step = result == 1 ? Step::Done : stepOf(result);
        if (step == Step::Done) {
            data += count;
            length -= count;
            continue;
        }
        if (step == Step::Closed) {
            return IoStatus::Closed;
        }
        if (step == Step::Failed) {
            return statusOfFailure();
        }
        const IoStatus status =
            waitForSocket(m_fd, step == Step::WantRead ? POLLIN : POLLOUT, timeoutMs, m_registry);
        if (status != IoStatus::Ok) {
            return status;
        }
    }
    return IoStatus::Ok;
}

// A byte in the socket may be only a TLS record with no application data, so one byte is peeked;
// an end or failure also counts as readable, for the next receive to report.
bool TlsStream::readableNow() {
    if (SSL_pending(m_ssl) > 0) {
        return true;
    }
    pollfd entry{m_fd, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0) {
        return false;
    }
    char byte = 0;
    std::size_t count = 0;
    ERR_clear_error();
    const int result = SSL_peek_ex(m_ssl, &byte, 1, &count);
    return result == 1 || stepOf(result) != Step::WantRead;
}

bool TlsStream::kernelSends() const {
    return BIO_get_ktls_send(SSL_get_wbio(m_ssl)) != 0;
}

long TlsStream::sendFile(int fd, std::int64_t offset, std::size_t length) {
    ERR_clear_error();
    // Negative results leave an empty error queue so later calls read their own errors.
    const ossl_ssize_t sent = SSL_sendfile(m_ssl, fd, offset, length, 0);
    if (sent < 0) {
        ERR_clear_error();
    }
    return static_cast<long>(sent);
}

// After a failure or a close_notify already sent, returns Error without calling OpenSSL. WantRead
// counts as Ok: ours is out, the peer's is not needed. With timeoutMs 0, a WantWrite ends in
// Timeout after one zero poll.
IoStatus TlsStream::closeNotify(int timeoutMs) {
    if (m_failed) {
        return IoStatus::Error;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ERR_clear_error();
        const int result = SSL_shutdown(m_ssl);
        // 0: sent, the peer's close_notify not yet seen, which is all we want.
        const Step step = result >= 0 ? Step::Done : stepOf(result);
        if (step != Step::WantWrite) {
            m_failed = true; // nothing more goes out on this stream
            ERR_clear_error();
            return step == Step::Done || step == Step::WantRead ? IoStatus::Ok : IoStatus::Error;
        }
        const IoStatus status = waitForSocket(m_fd, POLLOUT, remainingMs(deadline), m_registry);
        if (status != IoStatus::Ok) {
            m_failed = true;
            return status;
        }
    }
}

} // namespace ftp::detail
