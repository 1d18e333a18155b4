#pragma once
// Uploads over SFTP with many WRITE requests on their way at once. libssh 0.10
// offers only a write that waits for its answer, so one request at a time
// crosses the connection. This writer builds the WRITE requests itself on the
// session's SFTP channel and reads their STATUS answers itself, so that the
// round trips overlap.
//
// While requests are out, no libssh SFTP call may use the session: libssh
// would take our answers for its own. finish() collects every answer before
// the file is closed; after an error that leaves the channel out of step
// (broken(): an answer we cannot read or did not ask for), the connection
// cannot be used again.

#include <libssh/sftp.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

namespace ftp::detail {

// A STATUS answer, read from the bytes after the packet's length.
struct SftpStatusReply {
    std::uint32_t id = 0;
    std::uint32_t code = 0;
    std::string message;
};

// False when payload is no STATUS packet: another type, too short for its
// id and code, or a message longer than the packet. Servers of the oldest
// versions send no message; it is then empty.
bool parseSftpStatusReply(std::span<const unsigned char> payload, SftpStatusReply& reply);

class SftpPipelinedWriter {
  public:
    // The largest piece write() takes; larger ones are split.
    static constexpr std::size_t requestSize = 32 * 1024;
    // How many requests are on their way at most.
    static constexpr std::size_t requestsInFlight = 64;

    // Writes file from offset on; waits at most timeoutMs for each answer.
    SftpPipelinedWriter(sftp_file file, int timeoutMs, std::uint64_t offset = 0);

    // Sends data as the next bytes of the file, first waiting for answers
    // while the window is full. Returns 0, or the error of a failed request
    // (the first one stays: every later call returns it).
    std::uint32_t write(const char* data, std::size_t size);
    // Waits for every answer still out. Returns 0 when the server took every
    // byte, else the first error.
    std::uint32_t finish();

    // The bytes whose writing the server confirmed.
    std::uint64_t confirmed() const { return m_confirmed; }
    // Why the server refused a write (its own text, else the status's meaning),
    // for FTP_ERR_REFUSED.
    const std::string& refusal() const { return m_refusal; }
    // An answer could not be read or made no sense: the channel is out of step.
    bool broken() const { return m_broken; }

  private:
    struct Request {
        std::uint32_t id;
        std::uint32_t size;
    };

    std::uint32_t sendRequest(const char* data, std::uint32_t size);
    // Reads one answer and settles its request.
    std::uint32_t settleOne();
    bool readExactly(unsigned char* into, std::size_t size);
    std::uint32_t fail(std::uint32_t error);

    sftp_file m_file;
    int m_timeoutMs;
    std::uint64_t m_offset = 0;
    std::uint64_t m_confirmed = 0;
    std::deque<Request> m_requests;
    std::vector<unsigned char> m_packet;
    std::uint32_t m_error = 0;
    std::string m_refusal;
    bool m_broken = false;
};

} // namespace ftp::detail
