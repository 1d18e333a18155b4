// Line-end conversion must not depend on where the network splits the data.

#include "ftp/ascii_convert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ftp::detail;

namespace {

// Converts wire text arriving in chunks of chunkSize bytes.
std::string toLocal(const std::string& wire, std::size_t chunkSize) {
    CrLfToLf converter;
    std::string local;
    // One byte more than a chunk, so a CR held back from the chunk before can come out together
    // with this chunk's bytes.
    std::vector<char> out(chunkSize + 1);
    for (std::size_t pos = 0; pos < wire.size(); pos += chunkSize) {
        const std::size_t length = std::min(chunkSize, wire.size() - pos);
        // The same converter serves every chunk, so a CR ending one chunk waits until the next
        // shows whether an LF follows; "\r|\n" split at the bar still gives one "\n".
        local.append(out.data(), converter.convert(wire.data() + pos, length, out.data()));
    }
    // finish gives out what is still held, such as the last CR of "bare\rcr\r", which no later
    // chunk follows.
    local.append(out.data(), converter.finish(out.data()));
    return local;
}

} // namespace

TEST(AsciiDownload, CrLfBecomesLfWhereverChunksSplit) {
    struct Case {
        std::string wire;
        std::string local;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},       {"\r\n\r\n", "\n\n"},
        {"bare\rcr\r", "bare\rcr\r"},   {"\r\r\n", "\r\n"},
        {"lf only\n", "lf only\n"},     {"", ""},
        {"no line end", "no line end"},
    };
    for (const Case& c : cases) {
        // Sizes from 1 to size + 1 try each split point and also the whole text in one chunk; for
        // "" only chunk 1 runs, with finish alone.
        for (std::size_t chunk = 1; chunk <= c.wire.size() + 1; ++chunk) {
            EXPECT_EQ(toLocal(c.wire, chunk), c.local) << "chunk " << chunk << " of " << c.wire;
        }
    }
}

TEST(AsciiUpload, LfBecomesCrLf) {
    const std::string local = "one\ntwo\n\nthree";
    std::vector<char> out(2 * local.size());
    const std::size_t length = lfToCrLf(local.data(), local.size(), out.data());
    EXPECT_EQ(std::string(out.data(), length), "one\r\ntwo\r\n\r\nthree");

    const std::string allNewlines(100, '\n');
    std::vector<char> out2(2 * allNewlines.size());
    // Each of the 100 LFs becomes two bytes, so the worst case fills the doubled buffer exactly:
    // 200.
    EXPECT_EQ(lfToCrLf(allNewlines.data(), allNewlines.size(), out2.data()), 200u);
}
