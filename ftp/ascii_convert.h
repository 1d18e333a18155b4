#pragma once
// Line-end conversion of ASCII transfers, chunk by chunk: the wire carries
// CR LF, the local file LF. Works on spans (memchr), not byte by byte.

#include <cstddef>

namespace ftp::detail {

// CR LF -> LF on download. A CR at the end of a chunk waits for the next one;
// a CR not followed by LF is kept.
class CrLfToLf {
  public:
    // out needs room for length + 1 bytes; returns the bytes written.
    std::size_t convert(const char* in, std::size_t length, char* out);
    // Writes a CR still waiting at the end of the data (0 or 1 bytes).
    std::size_t finish(char* out);

  private:
    bool m_pendingCr = false;
};

// LF -> CR LF on upload. out needs room for 2 * length bytes.
std::size_t lfToCrLf(const char* in, std::size_t length, char* out);

} // namespace ftp::detail
