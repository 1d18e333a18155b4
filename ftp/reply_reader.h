#pragma once
// Reads the server's replies on the control connection, one complete reply
// (single- or multi-line) per call. It knows nothing of the operations.

#include "ftp/socket.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace ftp::detail {

struct Reply {
    int code = 0;
    std::string text; // the lines after the code, joined with '\n'

    int kind() const { return code / 100; } // 1 preliminary ... 5 permanent failure
};

// Cancelled: the transfer the connection serves was cancelled while it waited.
enum class ReplyStatus { Ok, Malformed, TooLong, Timeout, Closed, Reset, Error, Cancelled };

class ReplyReader {
  public:
    // Longest line taken; a longer one ends the reply as TooLong.
    static constexpr std::size_t maxLineLength = 8192;
    // Most bytes of one reply; a multi-line reply that never ends is TooLong.
    static constexpr std::size_t maxReplyBytes = 1 << 20;

    explicit ReplyReader(Socket& socket);

    // Reads the next reply; the whole reply must arrive within timeoutMs.
    ReplyStatus read(Reply& reply, int timeoutMs);
    // True when bytes of a reply already wait in the buffer.
    bool hasBuffered() const { return m_begin < m_buffer.size(); }
    void reset();

  private:
    ReplyStatus readLine(std::string& line, std::chrono::steady_clock::time_point deadline);

    Socket& m_socket;
    std::string m_buffer;
    std::size_t m_begin = 0;
};

// Maps a failed read to the library's error code.
std::uint32_t errorOf(ReplyStatus status);

} // namespace ftp::detail
