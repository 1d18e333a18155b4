/*
 * Converts line ends for ASCII transfers. CrLfToLf turns CR LF into LF across a series of chunks:
 * a CR that ends one chunk is kept in m_pendingCr until the next chunk shows whether an LF follows
 * it. After the last chunk, call finish once to write any CR still held. lfToCrLf keeps no state.
 */
#include "ftp/ascii_convert.h"

#include <cstring>

namespace ftp::detail {

std::size_t CrLfToLf::convert(const char* in, std::size_t length, char* out) {
    char* const start = out;
    const char* end = in + length;
    // The held CR is settled by this chunk's first byte. An LF makes the pair one LF. Any other
    // byte writes the CR and is left for the loop. On an empty chunk the CR stays held.
    if (m_pendingCr && in < end) {
        m_pendingCr = false;
        if (*in == '\n') {
            *out++ = '\n';
            ++in;
        } else {
            *out++ = '\r';
        }
    }
    while (in < end) {
        const auto* cr = static_cast<const char*>(std::memchr(in, '\r', end - in));
        if (cr == nullptr) {
            std::memcpy(out, in, end - in);
            out += end - in;
            break;
        }
        std::memcpy(out, in, cr - in);
        out += cr - in;
        // A CR at the chunk's end writes nothing yet. Writing the earlier held CR plus up to
        // length copied bytes is why out needs length + 1.
        if (cr + 1 == end) {
            m_pendingCr = true;
            break;
        }
        if (cr[1] == '\n') {
            *out++ = '\n';
            in = cr + 2;
        } else {
            *out++ = '\r';
            in = cr + 1;
        }
    }
    return static_cast<std::size_t>(out - start);
}

std::size_t CrLfToLf::finish(char* out) {
    if (!m_pendingCr) {
        return 0;
    }
    m_pendingCr = false;
    *out = '\r';
    return 1;
}

// Example: "a\nb" (3 bytes) becomes "a\r\nb" (4). A CR already before the LF is not checked, so
// "\r\n" becomes "\r\r\n".
std::size_t lfToCrLf(const char* in, std::size_t length, char* out) {
    char* const start = out;
    const char* end = in + length;
    while (in < end) {
        const auto* lf = static_cast<const char*>(std::memchr(in, '\n', end - in));
        if (lf == nullptr) {
            std::memcpy(out, in, end - in);
            out += end - in;
            break;
        }
        std::memcpy(out, in, lf - in);
        out += lf - in;
        *out++ = '\r';
        *out++ = '\n';
        in = lf + 1;
    }
    return static_cast<std::size_t>(out - start);
}

} // namespace ftp::detail
