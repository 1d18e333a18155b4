/*
 * Writes SFTP WRITE packets straight onto the session's channel so that many writes are on their
 * way at once, and reads their STATUS answers itself. write cuts the data into requests of at most
 * requestSize and, once requestsInFlight are out, waits for one answer before sending more; finish
 * collects the answers still due. The first error is kept. A write the server refused leaves the
 * channel in step, while any other failure marks the writer broken. m_confirmed counts only the
 * bytes whose answer was OK.
 */
#include "ftp/sftp_pipelined_write.h"

#include "ftp/ftp_library.h"
#include "ftp/sftp_session.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace ftp::detail {
namespace {

constexpr unsigned char packetWrite = 6;    // SSH_FXP_WRITE
constexpr unsigned char packetStatus = 101; // SSH_FXP_STATUS
// A STATUS answer is small; anything longer is no answer to a write.
constexpr std::uint32_t longestStatus = 64 * 1024;

// Writes the value most significant byte first, the order the SFTP wire format uses.
void putU32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

void putU64(std::vector<unsigned char>& out, std::uint64_t value) {
    putU32(out, static_cast<std::uint32_t>(value >> 32));
    putU32(out, static_cast<std::uint32_t>(value));
}

std::uint32_t getU32(const unsigned char* in) {
    return (std::uint32_t{in[0]} << 24) | (std::uint32_t{in[1]} << 16) |
           (std::uint32_t{in[2]} << 8) | std::uint32_t{in[3]};
}

} // namespace

// The payload has a type byte, the request id and the status code (9 bytes in all), then an
// optional length-prefixed message; an answer that stops after the code has none.
bool parseSftpStatusReply(std::span<const unsigned char> payload, SftpStatusReply& reply) {
    if (payload.size() < 9 || payload[0] != packetStatus) {
        return false;
    }
    reply.id = getU32(&payload[1]);
    reply.code = getU32(&payload[5]);
    reply.message.clear();
    const std::span<const unsigned char> rest = payload.subspan(9);
    if (rest.empty()) {
        return true;
    }
    // The message length must fit in what follows it: with 10 bytes left, at most 6. Checking for
    // 4 bytes first keeps rest.size() - 4 from wrapping.
    if (rest.size() < 4 || getU32(rest.data()) > rest.size() - 4) {
        return false;
    }
    reply.message.assign(reinterpret_cast<const char*>(rest.data() + 4), getU32(rest.data()));
    return true;
}

SftpPipelinedWriter::SftpPipelinedWriter(sftp_file file, int timeoutMs, std::uint64_t offset)
    : m_file(file), m_timeoutMs(timeoutMs), m_offset(offset) {}

// Only the first error is returned from here on. A refusal still lets finish read the remaining
// answers; any other error leaves the channel's position unknown.
std::uint32_t SftpPipelinedWriter::fail(std::uint32_t error) {
    if (m_error == 0) {
        m_error = error;
    }
    if (error != FTP_ERR_REFUSED) {
        m_broken = true;
    }
    return m_error;
}

std::uint32_t SftpPipelinedWriter::write(const char* data, std::size_t size) {
    while (size > 0 && m_error == 0) {
        // Holds the number of unanswered requests at requestsInFlight by settling the oldest
        // outstanding work first.
        while (m_requests.size() >= requestsInFlight && m_error == 0) {
            settleOne();
        }
        if (m_error != 0) {
            break;
        }
        const auto piece = static_cast<std::uint32_t>(std::min(size, requestSize));
        sendRequest(data, piece);
        data += piece;
        size -= piece;
    }
    return m_error;
}

std::uint32_t SftpPipelinedWriter::finish() {
    // A refused request leaves the others' answers on their way: they are
    // still read, so that the session stays in step.
    while (!m_requests.empty() && !m_broken) {
        settleOne();
    }
    return m_error;
}

std::uint32_t SftpPipelinedWriter::sendRequest(const char* data, std::uint32_t size) {
    sftp_session sftp = m_file->sftp;
    // Taken from libssh's own counter, so that its later requests never
    // share an id with ours.
    const std::uint32_t id = ++sftp->id_counter;
    const auto handleSize = static_cast<std::uint32_t>(ssh_string_len(m_file->handle));
    // length counts everything after its own 4 bytes: type (1), id (4), handle length (4), handle,
    // offset (8), data length (4) and data.
    const std::uint32_t length = 1 + 4 + 4 + handleSize + 8 + 4 + size;
    m_packet.clear();
    m_packet.reserve(4 + std::size_t{length});
    putU32(m_packet, length);
    m_packet.push_back(packetWrite);
    putU32(m_packet, id);
    putU32(m_packet, handleSize);
    const auto* handle = static_cast<const unsigned char*>(ssh_string_data(m_file->handle));
    m_packet.insert(m_packet.end(), handle, handle + handleSize);
    putU64(m_packet, m_offset);
    putU32(m_packet, size);
    m_packet.insert(m_packet.end(), data, data + size);
    // A packet only partly written cannot be completed later, so a short write counts as a broken
    // channel.
    if (ssh_channel_write(sftp->channel, m_packet.data(),
                          static_cast<std::uint32_t>(m_packet.size())) !=
        static_cast<int>(m_packet.size())) {
        return fail(FTP_ERR_ABORTED);
    }
    m_requests.push_back({id, size});
    // The offset moves on when a request is sent, not when it is answered, so the next request
    // follows on at once.
    m_offset += size;
    return 0;
}

bool SftpPipelinedWriter::readExactly(unsigned char* into, std::size_t size) {
    // One deadline covers the whole read, however many pieces it arrives in.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_timeoutMs);
    ssh_channel channel = m_file->sftp->channel;
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            return false;
        }
        const int got = ssh_channel_read_timeout(channel, into, static_cast<std::uint32_t>(size), 0,
                                                 static_cast<int>(left));
        // Zero bytes without end of file is not an error: the loop reads again until the deadline
        // passes.
        if (got < 0 || (got == 0 && ssh_channel_is_eof(channel) != 0)) {
            return false;
        }
        into += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::uint32_t SftpPipelinedWriter::settleOne() {
    unsigned char head[4];
    if (!readExactly(head, sizeof head)) {
        return fail(FTP_ERR_ABORTED);
    }
    const std::uint32_t length = getU32(head);
    // A status answer is never this long, so the length is refused before any buffer is sized from
    // it.
    if (length > longestStatus) {
        return fail(FTP_ERR_REPLY);
    }
    std::vector<unsigned char> payload(length);
    if (!readExactly(payload.data(), payload.size())) {
        return fail(FTP_ERR_ABORTED);
    }
    SftpStatusReply reply;
    if (!parseSftpStatusReply(payload, reply)) {
        return fail(FTP_ERR_REPLY);
    }
    // Answers are matched by id rather than taken in sending order; an id not outstanding means
    // the stream is not what was expected.
    const auto request = std::find_if(m_requests.begin(), m_requests.end(),
                                      [&](const Request& r) { return r.id == reply.id; });
    if (request == m_requests.end()) {
        return fail(FTP_ERR_REPLY);
    }
    const std::uint32_t size = request->size;
    m_requests.erase(request);
    // A refused request is removed from m_requests but its bytes never reach m_confirmed.
    if (reply.code != SSH_FX_OK) {
        if (m_error == 0) {
            // Only the first refusal's text is kept, falling back to the status code's text when
            // the server sent no message.
            m_refusal = reply.message.empty() ? sftpStatusText(static_cast<int>(reply.code))
                                              : reply.message;
        }
        return fail(FTP_ERR_REFUSED);
    }
    m_confirmed += size;
    return 0;
}

} // namespace ftp::detail
