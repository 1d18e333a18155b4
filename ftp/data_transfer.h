#pragma once
// Moving the bytes of one transfer between a data connection and a local file.

#include "ftp/progress.h"
#include "ftp/socket.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace ftp::detail {

// Copies the data connection into fd until the server closes it. Returns 0,
// FTP_ERR_TIMEOUT (no byte for stallMs), FTP_ERR_ABORTED (the stream broke, or
// the transfer was cancelled: the data connection is then left open)
// or FTP_ERR_LOCAL_FILE. onWritten, when given, sees every piece written to fd.
std::uint32_t receiveToFile(Socket& data, int fd, bool ascii, int stallMs, ProgressTicker& ticker,
                            const std::function<void(std::string_view)>* onWritten = nullptr);

// Copies fd into the data connection and ends the stream there (the socket
// stays open until the caller has the server's reply). Same codes.
std::uint32_t sendFromFile(Socket& data, int fd, bool ascii, int stallMs, ProgressTicker& ticker);

} // namespace ftp::detail
