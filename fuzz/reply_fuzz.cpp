// libFuzzer target: any bytes as what a server sends on the control connection,
// read reply by reply until the reader stops. A reply taken starts with three
// digits, holds no line longer than the reader allows and no more bytes than
// one reply may; the reader ends at the end of the bytes, never waits past it.

#include "ftp/reply_reader.h"
#include "ftp/socket.h"
#include "fuzz/fuzz_support.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string_view>

using ftp::detail::Reply;
using ftp::detail::ReplyReader;
using ftp::detail::ReplyStatus;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int ends[2];
    fuzzCheck(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
    // The whole input fits the socket's buffer (-max_len is far below it).
    fuzzCheck(::write(ends[0], data, size) == static_cast<ssize_t>(size));
    ::close(ends[0]);
    ftp::detail::Socket socket(ends[1], nullptr);
    ReplyReader reader(socket);
    Reply reply;
    ReplyStatus status;
    while ((status = reader.read(reply, 5000)) == ReplyStatus::Ok) {
        fuzzCheck(reply.code >= 0 && reply.code <= 999);
        fuzzCheck(reply.text.size() <= ReplyReader::maxReplyBytes);
        std::string_view text = reply.text;
        for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
            fuzzCheck(end <= ReplyReader::maxLineLength);
            text.remove_prefix(end + 1);
        }
        fuzzCheck(text.size() <= ReplyReader::maxLineLength);
    }
    fuzzCheck(status == ReplyStatus::Closed || status == ReplyStatus::Malformed ||
              status == ReplyStatus::TooLong);
    return 0;
}
