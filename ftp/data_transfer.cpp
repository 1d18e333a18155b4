#include "ftp/data_transfer.h"

#include "ftp/ascii_convert.h"
#include "ftp/ftp_library.h"
#include "ftp/local_file.h"

#include <unistd.h>

#include <cerrno>
#include <memory>

namespace ftp::detail {
namespace {

// Large enough that a gigabyte moves in a few thousand system calls.
constexpr std::size_t bufferSize = 256 * 1024;

std::uint32_t errorOfTransfer(IoStatus status) {
    return status == IoStatus::Timeout ? FTP_ERR_TIMEOUT : FTP_ERR_ABORTED;
}

} // namespace

std::uint32_t receiveToFile(Socket& data, int fd, bool ascii, int stallMs,
                            ProgressTicker& ticker) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    std::unique_ptr<char[]> converted;
    CrLfToLf converter;
    if (ascii)
        converted = std::make_unique_for_overwrite<char[]>(bufferSize + 1);
    for (;;) {
        std::size_t got = 0;
        const IoStatus status = data.receive(buffer.get(), bufferSize, got, stallMs);
        if (status == IoStatus::Closed)
            break;
        if (status != IoStatus::Ok)
            return errorOfTransfer(status);
        const char* out = buffer.get();
        std::size_t length = got;
        if (ascii) {
            length = converter.convert(buffer.get(), got, converted.get());
            out = converted.get();
        }
        if (!writeAll(fd, out, length))
            return FTP_ERR_LOCAL_FILE;
        ticker.add(length);
    }
    if (ascii) {
        char tail = 0;
        const std::size_t length = converter.finish(&tail);
        if (length > 0 && !writeAll(fd, &tail, length))
            return FTP_ERR_LOCAL_FILE;
        ticker.add(length);
    }
    return 0;
}

std::uint32_t sendFromFile(Socket& data, int fd, bool ascii, int stallMs,
                           ProgressTicker& ticker) {
    const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    std::unique_ptr<char[]> converted;
    if (ascii)
        converted = std::make_unique_for_overwrite<char[]>(2 * bufferSize);
    for (;;) {
        const ssize_t count = ::read(fd, buffer.get(), bufferSize);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return FTP_ERR_LOCAL_FILE;
        }
        if (count == 0)
            break;
        const char* out = buffer.get();
        std::size_t length = static_cast<std::size_t>(count);
        if (ascii) {
            length = lfToCrLf(buffer.get(), length, converted.get());
            out = converted.get();
        }
        const IoStatus status = data.sendAll(out, length, stallMs);
        if (status != IoStatus::Ok)
            return errorOfTransfer(status);
        ticker.add(static_cast<std::uint64_t>(count));
    }
    data.close(); // the end of the stream is the end of the file
    return 0;
}

} // namespace ftp::detail
