/*
 * Splits the control connection's byte stream into lines and joins the lines into FTP replies.
 * read sets one deadline for the whole reply and calls readLine until the last line of a
 * multi-line reply; readLine serves lines from a buffer kept across calls and receives only when
 * no complete line waits. errorOf turns a failed status into the library's error code.
 */
#include "ftp/reply_reader.h"

#include "ftp/ftp_library.h"

#include <chrono>

namespace ftp::detail {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// "ddd" followed by ' ', '-' or the end of the line.
bool startsWithCode(const std::string& line, char& separator) {
    // A bare "220" counts as a last line, its separator taken as a blank; "2200" fails, '0' being
    // no separator.
    if (line.size() < 3 || !isDigit(line[0]) || !isDigit(line[1]) || !isDigit(line[2])) {
        return false;
    }
    separator = line.size() == 3 ? ' ' : line[3];
    return separator == ' ' || separator == '-';
}

} // namespace

ReplyReader::ReplyReader(Socket& socket) : m_socket(socket) {}

void ReplyReader::reset() {
    m_buffer.clear();
    m_begin = 0;
}

ReplyStatus ReplyReader::readLine(std::string& line,
                                  std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto newline = m_buffer.find('\n', m_begin);
        if (newline != std::string::npos) {
            if (newline - m_begin > maxLineLength) {
                return ReplyStatus::TooLong;
            }
            std::size_t end = newline;
            if (end > m_begin && m_buffer[end - 1] == '\r') {
                --end;
            }
            // The CR before the LF is dropped; m_begin moves past the LF, so bytes of later lines
            // stay buffered for the next call.
            line.assign(m_buffer, m_begin, end - m_begin);
            m_begin = newline + 1;
            return ReplyStatus::Ok;
        }
        // Checked before receiving again, so the buffer never grows past one overlong line plus
        // one chunk.
        if (m_buffer.size() - m_begin > maxLineLength) {
            return ReplyStatus::TooLong;
        }
        // Consumed lines are erased only when more bytes are needed, not after each line.
        if (m_begin > 0) {
            m_buffer.erase(0, m_begin);
            m_begin = 0;
        }
        // Only the time left until the deadline is given to receive, so a slow trickle cannot
        // stretch the reply past it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return ReplyStatus::Timeout;
        }
        char chunk[4096];
        std::size_t got = 0;
        switch (m_socket.receive(chunk, sizeof chunk, got, static_cast<int>(left))) {
        case IoStatus::Ok:
            m_buffer.append(chunk, got);
            break;
        case IoStatus::Timeout:
            return ReplyStatus::Timeout;
        case IoStatus::Closed:
            return ReplyStatus::Closed;
        case IoStatus::Reset:
            return ReplyStatus::Reset;
        case IoStatus::Error:
            return ReplyStatus::Error;
        case IoStatus::Cancelled:
            return ReplyStatus::Cancelled;
        }
    }
}

ReplyStatus ReplyReader::read(Reply& reply, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    reply = Reply{};
    std::string line;
    ReplyStatus status = readLine(line, deadline);
    if (status != ReplyStatus::Ok) {
        return status;
    }
    char separator = ' ';
    if (!startsWithCode(line, separator)) {
        return ReplyStatus::Malformed;
    }
    const std::string code = line.substr(0, 3);
    // The code is three digits, so stoi cannot fail; the text starts after the separator:
    // "230-Welcome" gives 230 and "Welcome".
    reply.code = std::stoi(code);
    reply.text = line.size() > 4 ? line.substr(4) : std::string();
    std::size_t total = line.size();
    while (separator == '-') {
        status = readLine(line, deadline);
        if (status != ReplyStatus::Ok) {
            return status;
        }
        // Each line counts with the '\n' that joins it.
        total += line.size() + 1;
        if (total > maxReplyBytes) {
            return ReplyStatus::TooLong;
        }
        char lineSeparator = 0;
        // Only the same code followed by a blank ends the reply, and that line loses its code;
        // inner lines, even other "230-" ones, are kept whole.
        if (line.compare(0, 3, code) == 0 && startsWithCode(line, lineSeparator) &&
            lineSeparator == ' ') {
            separator = ' ';
            line.erase(0, line.size() > 4 ? 4 : line.size());
        }
        reply.text += '\n';
        reply.text += line;
    }
    return ReplyStatus::Ok;
}

std::uint32_t errorOf(ReplyStatus status) {
    switch (status) {
    case ReplyStatus::Ok:
        return 0;
    case ReplyStatus::Malformed:
    case ReplyStatus::TooLong:
        return FTP_ERR_REPLY;
    case ReplyStatus::Timeout:
        return FTP_ERR_TIMEOUT;
    case ReplyStatus::Closed:
    case ReplyStatus::Reset:
        return FTP_ERR_CLOSED;
    case ReplyStatus::Error:
        return FTP_ERR_SOCKET;
    case ReplyStatus::Cancelled:
        return FTP_ERR_ABORTED;
    }
    // Reached only by a value outside the enumeration.
    return FTP_ERR_REPLY;
}

} // namespace ftp::detail
