#include "ftp/data_transfer.h"

#include "ftp/ascii_convert.h"
#include "ftp/ftp_library.h"
#include "ftp/local_file.h"
#include "ftp/tls_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace ftp::detail {
namespace {

// Large enough that a gigabyte moves in a few thousand system calls.
constexpr std::size_t bufferSize = 256 * 1024;
// Binary transfers move through the kernel in steps of this size.
constexpr std::size_t kernelStep = 1024 * 1024;

std::uint32_t errorOfTransfer(IoStatus status) {
    return status == IoStatus::Timeout ? FTP_ERR_TIMEOUT : FTP_ERR_ABORTED;
}

// Moves length bytes from the pipe into the file; a file system that takes
// no splice gets them through a buffer (and spliceToDisk turns false).
bool drainPipe(int pipeFd, int fd, std::size_t length, bool& spliceToDisk) {
    while (length > 0 && spliceToDisk) {
        const ssize_t out = ::splice(pipeFd, nullptr, fd, nullptr, length, SPLICE_F_MOVE);
        if (out > 0) {
            length -= static_cast<std::size_t>(out);
        } else if (out < 0 && (errno == EINVAL || errno == ENOSYS)) {
            spliceToDisk = false;
        } else if (!(out < 0 && errno == EINTR)) {
            return false;
        }
    }
    char buffer[64 * 1024];
    while (length > 0) {
        const ssize_t got = ::read(pipeFd, buffer, std::min(length, sizeof buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || !writeAll(fd, buffer, static_cast<std::size_t>(got))) {
            return false;
        }
        length -= static_cast<std::size_t>(got);
    }
    return true;
}

// The loop that the splice and the sendfile transfers share. step() moves up
// to one kernel step and returns what its system call returned; EINTR repeats
// it, EAGAIN waits for the socket (wait()), 0 is the end of the stream, and
// moved() takes each count (nonzero: the error that ends the transfer).
// Returns -1 when the call is not available here and nothing has moved yet;
// else 0, with error 0 or the code that ended the transfer.
template <typename Step, typename Wait, typename Moved>
int runKernelCopy(Step step, Wait wait, Moved moved, std::uint32_t& error) {
    bool movedAny = false;
    for (;;) {
        const ssize_t count = step();
        if (count == 0) {
            error = 0;
            return 0;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN) {
                const IoStatus status = wait();
                if (status != IoStatus::Ok) {
                    error = errorOfTransfer(status);
                    return 0;
                }
                continue;
            }
            if (!movedAny && (errno == EINVAL || errno == ENOSYS)) {
                return -1;
            }
            error = FTP_ERR_ABORTED;
            return 0;
        }
        movedAny = true;
        if (const std::uint32_t failed = moved(static_cast<std::size_t>(count))) {
            error = failed;
            return 0;
        }
    }
}

// Binary download without copying through user space: socket -> pipe -> file.
// Returns -1 when splice is not available here (nothing was moved then).
int spliceToFile(Socket& data, int fd, int stallMs, ProgressTicker& ticker, std::uint32_t& error) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    struct PipeCloser {
        int* fds;
        ~PipeCloser() {
            ::close(fds[0]);
            ::close(fds[1]);
        }
    } closer{pipeFds};
    ::fcntl(pipeFds[1], F_SETPIPE_SZ, static_cast<int>(kernelStep));
    bool spliceToDisk = true;
    return runKernelCopy(
        [&] {
            return ::splice(data.fd(), nullptr, pipeFds[1], nullptr, kernelStep,
                            SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
        },
        [&] { return data.waitReadable(stallMs); },
        [&](std::size_t count) -> std::uint32_t {
            if (!drainPipe(pipeFds[0], fd, count, spliceToDisk)) {
                return FTP_ERR_LOCAL_FILE;
            }
            ticker.add(count);
            return data.cancelRequested() ? FTP_ERR_ABORTED : 0;
        },
        error);
}

// The end of the stream is the end of the file.
std::uint32_t endOfFile(Socket& data, int stallMs) {
    const IoStatus status = data.endOfStream(stallMs);
    return status == IoStatus::Ok ? 0 : errorOfTransfer(status);
}

// Binary upload over kernel TLS: the kernel encrypts what sendfile moves.
int sendFileThroughKernelTls(Socket& data, int fd, int stallMs, ProgressTicker& ticker,
                             std::uint32_t& error) {
    off_t offset = ::lseek(fd, 0, SEEK_CUR);
    if (offset < 0) {
        return -1;
    }
    return runKernelCopy([&] { return data.tls()->sendFile(fd, offset, kernelStep); },
                         [&] { return data.waitWritable(stallMs); },
                         [&](std::size_t count) -> std::uint32_t {
                             offset += static_cast<off_t>(count);
                             ticker.add(count);
                             return data.cancelRequested() ? FTP_ERR_ABORTED : 0;
                         },
                         error);
}

} // namespace

std::uint32_t receiveToFile(Socket& data, int fd, bool ascii, int stallMs, ProgressTicker& ticker,
                            const std::function<void(std::string_view)>* onWritten) {
    std::uint32_t error = 0;
    // Splicing moves the bytes as they come off the wire: TLS must decrypt them
    // first, and a reader of the pieces must see them.
    if (!ascii && !data.tls() && !onWritten &&
        spliceToFile(data, fd, stallMs, ticker, error) == 0) {
        return error;
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    std::unique_ptr<char[]> converted;
    CrLfToLf converter;
    if (ascii) {
        converted = std::make_unique_for_overwrite<char[]>(bufferSize + 1);
    }
    for (;;) {
        std::size_t got = 0;
        const IoStatus status = data.receive(buffer.get(), bufferSize, got, stallMs);
        if (status == IoStatus::Closed) {
            break;
        }
        if (status != IoStatus::Ok) {
            return errorOfTransfer(status);
        }
        const char* out = buffer.get();
        std::size_t length = got;
        if (ascii) {
            length = converter.convert(buffer.get(), got, converted.get());
            out = converted.get();
        }
        if (!writeAll(fd, out, length)) {
            return FTP_ERR_LOCAL_FILE;
        }
        if (onWritten && length > 0) {
            (*onWritten)({out, length});
        }
        ticker.add(length);
        if (data.cancelRequested()) {
            return FTP_ERR_ABORTED;
        }
    }
    if (ascii) {
        char tail = 0;
        const std::size_t length = converter.finish(&tail);
        if (length > 0 && !writeAll(fd, &tail, length)) {
            return FTP_ERR_LOCAL_FILE;
        }
        if (onWritten && length > 0) {
            (*onWritten)({&tail, length});
        }
        ticker.add(length);
    }
    return 0;
}

std::uint32_t sendFromFile(Socket& data, int fd, bool ascii, int stallMs, ProgressTicker& ticker) {
    // A plain upload goes through our buffer, not sendfile. With the server on
    // the same machine, its reads of what sendfile queued come cold from our
    // file's pages, and a server slower than us (one thread) spends a third
    // more time per byte; copied by us, the bytes reach it from the processor's
    // cache. Over a network the copy costs us little beside the wire. Kernel
    // TLS encrypts in our process, so its sendfile keeps that property.
    std::uint32_t error = 0;
    if (!ascii && data.tls() && data.tls()->kernelSends() &&
        sendFileThroughKernelTls(data, fd, stallMs, ticker, error) == 0) {
        return error != 0 ? error : endOfFile(data, stallMs);
    }
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    std::unique_ptr<char[]> converted;
    if (ascii) {
        converted = std::make_unique_for_overwrite<char[]>(2 * bufferSize);
    }
    for (;;) {
        const ssize_t count = ::read(fd, buffer.get(), bufferSize);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return FTP_ERR_LOCAL_FILE;
        }
        if (count == 0) {
            break;
        }
        const char* out = buffer.get();
        std::size_t length = static_cast<std::size_t>(count);
        if (ascii) {
            length = lfToCrLf(buffer.get(), length, converted.get());
            out = converted.get();
        }
        const IoStatus status = data.sendAll(out, length, stallMs);
        if (status != IoStatus::Ok) {
            return errorOfTransfer(status);
        }
        ticker.add(static_cast<std::uint64_t>(count));
        if (data.cancelRequested()) {
            return FTP_ERR_ABORTED;
        }
    }
    return endOfFile(data, stallMs);
}

} // namespace ftp::detail
