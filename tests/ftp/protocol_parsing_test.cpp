// The pieces that read what servers and users write: host texts, passive
// replies, PWD, STOU and MDTM answers, whole replies off a socket, and the
// SFTP status answers to pipelined writes.

#include "ftp/control_connection.h"
#include "ftp/ftp_library.h"
#include "ftp/host_address.h"
#include "ftp/remote_facts.h"
#include "ftp/reply_reader.h"
#include "ftp/sftp_long_name.h"
#include "ftp/sftp_pipelined_write.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>
#include <vector>

using namespace ftp::detail;

// Each row says whether parseHostText accepts a text and, when it does, the scheme, host and port
// it yields. A missing port becomes 21, or 990 for ftps and 22 for sftp. Square brackets are taken
// off an IPv6 address, a bare IPv6 address is taken whole, spaces around the text are dropped, and
// the scheme is read without regard to case.
TEST(HostText, SplitsSchemeHostAndPortAsUsersWriteThem) {
    using enum HostScheme;
    struct Case {
        const char* text;
        bool valid;
        HostScheme scheme;
        const char* host;
        const char* port;
    };
    // Refused texts include an empty, zero, out-of-range or non-numeric port, an unclosed bracket,
    // text after the bracket, a space in the host, a path after the host, a scheme inside a scheme
    // and the http scheme.
    const Case cases[] = {
        {"ftp.example.org", true, Bare, "ftp.example.org", "21"},
        {"ftp.example.org:2121", true, Bare, "ftp.example.org", "2121"},
        {" 10.0.0.1:21 ", true, Bare, "10.0.0.1", "21"},
        {"[::1]:2121", true, Bare, "::1", "2121"},
        {"[fe80::1%eth0]", true, Bare, "fe80::1%eth0", "21"},
        {"::1", true, Bare, "::1", "21"},
        {"2001:db8::7", true, Bare, "2001:db8::7", "21"},
        {"ftp://ftp.example.org", true, Plain, "ftp.example.org", "21"},
        {"ftpes://ftp.example.org:2121", true, Explicit, "ftp.example.org", "2121"},
        {"ftps://ftp.example.org", true, Implicit, "ftp.example.org", "990"},
        {"FTPS://[::1]:9990", true, Implicit, "::1", "9990"},
        {" ftpes://2001:db8::7 ", true, Explicit, "2001:db8::7", "21"},
        {"", false, Bare, "", ""},
        {"host:", false, Bare, "", ""},
        {"host:0", false, Bare, "", ""},
        {"host:65536", false, Bare, "", ""},
        {"host:21x", false, Bare, "", ""},
        {"[::1", false, Bare, "", ""},
        {"[::1]x", false, Bare, "", ""},
        {"bad host", false, Bare, "", ""},
        {":21", false, Bare, "", ""},
        {"sftp://host", true, Sftp, "host", "22"},
        {"SFTP://[::1]:2222", true, Sftp, "::1", "2222"},
        {"http://host", false, Bare, "", ""},
        {"ftps://", false, Bare, "", ""},
        {"ftp://host/pub", false, Bare, "", ""},
        {"ftp://ftps://host", false, Bare, "", ""},
    };
    for (const Case& c : cases) {
        HostAddress address;
        EXPECT_EQ(parseHostText(c.text, address), c.valid) << c.text;
        // Only accepted texts have their fields compared, so the empty host and port of refused
        // rows are never read.
        if (c.valid) {
            EXPECT_EQ(address.scheme, c.scheme) << c.text;
            EXPECT_EQ(address.host, c.host) << c.text;
            EXPECT_EQ(address.port, c.port) << c.text;
        }
    }
    // hostAndPort puts brackets back around an IPv6 host, keeps the host's letter case and fills
    // in the scheme's default port, so ftps with no port gives "[2001:db8::7]:990".
    HostAddress address;
    ASSERT_TRUE(parseHostText("ftps://[2001:db8::7]", address));
    EXPECT_EQ(hostAndPort(address), "[2001:db8::7]:990");
    ASSERT_TRUE(parseHostText("ftpes://Example.org", address));
    EXPECT_EQ(hostAndPort(address), "Example.org:21");
}

TEST(PassiveReplies, TakeOnlyWellFormedPorts) {
    // The delimiter is taken from the reply itself, so "(!!!21!)" gives 21. A result of 0 means
    // refusal: a port of 0, one above 65535 such as 70000, or a missing closing delimiter.
    EXPECT_EQ(parseEpsvPort("Entering Extended Passive Mode (|||6446|)"), 6446);
    EXPECT_EQ(parseEpsvPort("ok (!!!21!)"), 21);
    EXPECT_EQ(parseEpsvPort("Entering Extended Passive Mode (|||0|)"), 0);
    EXPECT_EQ(parseEpsvPort("Entering Extended Passive Mode (|||70000|)"), 0);
    EXPECT_EQ(parseEpsvPort("Entering Extended Passive Mode (|||6446)"), 0);
    EXPECT_EQ(parseEpsvPort("no numbers"), 0);

    // The last two of the six numbers are the port's high and low bytes: 19 * 256 + 137 = 5001,
    // and 4,0 gives 1024 even without parentheses. A number above 255, a negative or overlong
    // number, only five numbers, or a port of 0 all give 0.
    EXPECT_EQ(parsePasvPort("Entering Passive Mode (192,0,2,1,19,137)."), 19 * 256 + 137);
    EXPECT_EQ(parsePasvPort("Entering Passive Mode 127,0,0,1,4,0"), 1024);
    EXPECT_EQ(parsePasvPort("Entering Passive Mode (1,2,3,4,999,1)"), 0);
    EXPECT_EQ(parsePasvPort("Entering Passive Mode (1,2,3,4,5)"), 0);
    EXPECT_EQ(parsePasvPort("Entering Passive Mode (1,2,3,4,0,0)"), 0);
    EXPECT_EQ(parsePasvPort("Entering Passive Mode (1,2,3,4,-1,5)"), 0);
    EXPECT_EQ(parsePasvPort("Entering Passive Mode (1,2,3,4,99999999999,5)"), 0);
    EXPECT_EQ(parsePasvPort(""), 0);
}

TEST(ServerAnswers, PwdPathAndUniqueName) {
    // A doubled quote inside the quoted path stands for one quote, so the second reply gives /say
    // "hi". A path without its closing quote, or no quote at all, gives an empty string.
    EXPECT_EQ(parsePwdPath("\"/home/a\" is the current directory"), "/home/a");
    EXPECT_EQ(parsePwdPath("\"/say \"\"hi\"\"\" is current"), "/say \"hi\"");
    EXPECT_EQ(parsePwdPath("\"/unterminated"), "");
    EXPECT_EQ(parsePwdPath("no quotes"), "");

    // The name is what follows "FILE: " on any line of the reply, with trailing spaces dropped but
    // inner ones kept, so "a b " becomes "a b".
    EXPECT_EQ(parseUniqueName("FILE: report.txt.x8a1"), "report.txt.x8a1");
    EXPECT_EQ(parseUniqueName("Transfer starting\nFILE: a b "), "a b");
    EXPECT_EQ(parseUniqueName("Opening data connection"), "");
}

// An MDTM time is exactly fourteen digits, YYYYMMDDHHMMSS, read as UTC with any fraction after a
// dot dropped. 19700101000000 is 0, 2038-01-19 03:14:08 is 2^31 and so needs 64 bits, and the 2024
// leap day is accepted. Thirteen or fifteen digits, month 13, hour 25, a letter, or a time before
// 1970 are refused.
TEST(ServerAnswers, ModificationTimesAreUtc) {
    const struct {
        const char* text;
        bool valid;
        std::int64_t seconds;
    } cases[] = {
        {"20240501120000", true, 1714564800},
        {"20240501120000.123", true, 1714564800}, // the fraction is dropped
        {"19700101000000", true, 0},
        {"20380119031408", true, 2147483648}, // past a signed 32-bit time
        {"20240229235959", true, 1709251199},
        {"2024050112000", false, 0},
        {"202405011200001", false, 0},
        {"20241301120000", false, 0},
        {"20240501250000", false, 0},
        {"2024050112000x", false, 0},
        {"19691231235959", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        // Starting at -1 means the 1970 row, whose answer is 0, passes only if the parser really
        // wrote the value.
        std::int64_t seconds = -1;
        EXPECT_EQ(parseMdtmTime(c.text, seconds), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(seconds, c.seconds) << c.text;
        }
    }
}

// A CR, LF or NUL would end the command line early and send the rest to the server as a second
// command, DELE x here.
TEST(CommandText, RefusesLineBreaksAndNul) {
    EXPECT_TRUE(isSafeCommandText("SITE CHMOD 644 a file"));
    EXPECT_FALSE(isSafeCommandText("NOOP\r\nDELE x"));
    EXPECT_FALSE(isSafeCommandText("NOOP\nDELE x"));
    // The explicit length of 3 keeps the NUL in the view; a view built from the literal alone
    // would stop at "a".
    EXPECT_FALSE(isSafeCommandText(std::string_view("a\0b", 3)));
}

namespace {

// One reply as read, with the status that says how the read ended.
struct ReadResult {
    ReplyStatus status;
    Reply reply;
};

// Feeds raw server bytes through a socket pair into a reply reader.
std::vector<ReadResult> readReplies(const std::string& bytes, int count, bool closeAfter = true) {
    // The reader gets fds[0] through Socket while a writer thread feeds fds[1] at the same time,
    // so replies larger than the socket buffer still get through. Both ends are non-blocking: the
    // writer yields and retries on EAGAIN and stops on any other failure, such as the reader's end
    // being closed. MSG_NOSIGNAL keeps that failure from raising SIGPIPE.
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds), 0);
    Socket socket(fds[0], nullptr);
    std::thread writer([&] {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n =
                ::send(fds[1], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EAGAIN) {
                std::this_thread::yield();
                continue;
            }
            if (n <= 0) {
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
        // Shutting down the write side gives the reader end of stream, which the Closed cases
        // need. Without it the reader hears only silence, which is what SilentServerTimesOut
        // wants.
        if (closeAfter) {
            ::shutdown(fds[1], SHUT_WR);
        }
    });
    ReplyReader reader(socket);
    std::vector<ReadResult> results;
    // Up to count replies are read, each with 2000 ms to arrive. Reading stops at the first status
    // that is not Ok, so fewer results than count may come back.
    for (int i = 0; i < count; ++i) {
        ReadResult result{};
        result.status = reader.read(result.reply, 2000);
        results.push_back(result);
        if (result.status != ReplyStatus::Ok) {
            break;
        }
    }
    socket.close(); // lets a writer blocked on an endless reply finish
    writer.join();
    ::close(fds[1]);
    return results;
}

} // namespace

// A multi-line reply's lines are joined with "\n", and the code is taken off only the opening
// "211-" line and the closing "211 " line; a middle line is kept as written, even "250-second". A
// bare LF ends a line just as CRLF does, and "200" with no text still gives code 200.
TEST(ReplyReader, ReadsSingleAndMultiLineReplies) {
    const auto results = readReplies("220 ready\r\n"
                                     "211-Features:\r\n"
                                     " EPSV\r\n"
                                     "211 End\r\n"
                                     "250-first\n250-second\n250 done\n"
                                     "200\r\n",
                                     4);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].reply.code, 220);
    EXPECT_EQ(results[0].reply.text, "ready");
    EXPECT_EQ(results[1].reply.code, 211);
    EXPECT_EQ(results[1].reply.text, "Features:\n EPSV\nEnd");
    EXPECT_EQ(results[2].reply.code, 250);
    EXPECT_EQ(results[2].reply.text, "first\n250-second\ndone");
    EXPECT_EQ(results[3].reply.code, 200);
    for (const auto& result : results) {
        EXPECT_EQ(result.status, ReplyStatus::Ok);
    }
}

// errorOf maps Malformed and TooLong to FTP_ERR_REPLY and Closed to FTP_ERR_CLOSED. A line without
// a three-digit code is Malformed, and a line past maxLineLength is TooLong whether or not it ever
// ends. A close in the middle of a reply is Closed, just like one before any byte.
TEST(ReplyReader, BadRepliesEndInAClearStatus) {
    struct Case {
        const char* name;
        std::string bytes;
        ReplyStatus expected;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"no code", "hello there\r\n", ReplyStatus::Malformed, FTP_ERR_REPLY},
        {"short code", "22 ready\r\n", ReplyStatus::Malformed, FTP_ERR_REPLY},
        {"over-long line", std::string(ReplyReader::maxLineLength + 10, 'x') + "\r\n",
         ReplyStatus::TooLong, FTP_ERR_REPLY},
        {"endless line", std::string(3 * ReplyReader::maxLineLength, 'x'), ReplyStatus::TooLong,
         FTP_ERR_REPLY},
        {"multi-line reply that never ends",
         "220-start\r\n" +
             [] {
                 std::string lines;
                 // The reply grows past twice maxReplyBytes, so the reader hits its cap well
                 // before the bytes run out. The writer then stops on a failed send once
                 // readReplies closes the reader's end.
                 while (lines.size() <= 2 * ReplyReader::maxReplyBytes) {
                     lines += "220-and more\r\n";
                 }
                 return lines;
             }(),
         ReplyStatus::TooLong, FTP_ERR_REPLY},
        {"closed mid-reply", "220-start\r\n", ReplyStatus::Closed, FTP_ERR_CLOSED},
        {"closed before a reply", "", ReplyStatus::Closed, FTP_ERR_CLOSED},
    };
    for (const Case& c : cases) {
        const auto results = readReplies(c.bytes, 1);
        ASSERT_EQ(results.size(), 1u) << c.name;
        EXPECT_EQ(results[0].status, c.expected) << c.name;
        EXPECT_EQ(errorOf(results[0].status), c.code) << c.name;
    }
}

// With closeAfter false the writer never ends the stream, so the unfinished multi-line reply waits
// out the 2000 ms and reads as Timeout.
TEST(ReplyReader, SilentServerTimesOut) {
    const auto results = readReplies("220-partial\r\n", 1, false);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].status, ReplyStatus::Timeout);
    EXPECT_EQ(errorOf(results[0].status), FTP_ERR_TIMEOUT);
}

// Each row gives the ls line for an entry. The first letter follows the file type in the mode: -
// for 0100000, d for 0040000, l for 0120000. Setuid with owner execute shows as s (0104755), and
// sticky with others' execute as t (0041777). The link count is 1, and owner and group show as
// numbers. The date shows the time of day an hour after the change, but shows the year a year
// later or when the change lies in the future.
TEST(SftpLongName, BuildsTheLsLineOfAnEntryWithoutALongName) {
    constexpr std::int64_t modified = 1700000000; // 2023-11-14 22:13:20 UTC
    // 365 days, so modified + year lies far enough past the change for the year to be shown.
    constexpr std::int64_t year = 365LL * 24 * 3600;
    struct Case {
        std::uint32_t mode;
        std::uint64_t size;
        std::int64_t now;
        const char* line;
    };
    const Case cases[] = {
        {0100644, 5ULL << 30, modified + 3600,
         "-rw-r--r--    1 1000     100        5368709120 Nov 14 22:13 a b"},
        {0040755, 4096, modified + year,
         "drwxr-xr-x    1 1000     100              4096 Nov 14  2023 a b"},
        {0120777, 7, modified - 60, // in the future: the year, not the time
         "lrwxrwxrwx    1 1000     100                 7 Nov 14  2023 a b"},
        {0104755, 0, modified, "-rwsr-xr-x    1 1000     100                 0 Nov 14 22:13 a b"},
        {0041777, 0, modified, "drwxrwxrwt    1 1000     100                 0 Nov 14 22:13 a b"},
    };
    for (const Case& c : cases) {
        SftpEntryFacts facts;
        facts.name = "a b";
        facts.permissions = c.mode;
        facts.size = c.size;
        facts.uid = 1000;
        facts.gid = 100;
        facts.modified = modified;
        EXPECT_EQ(sftpLongName(facts, static_cast<std::time_t>(c.now)), c.line);
    }
}

// A status payload is type 101, a four-byte big-endian id and a four-byte code, then an optional
// length-prefixed message and language tag. Id bytes 0,0,1,2 give 0x102, and 0x80,0,0,1 gives
// 0x80000001 with no sign. A payload that ends right after the code is accepted with an empty
// message. Another type, a code cut short, an empty payload, a message length past the end, or a
// length cut short are refused.
TEST(SftpStatusReply, TakesOnlyWholeStatusPackets) {
    using Bytes = std::vector<unsigned char>;
    struct Case {
        const char* name;
        Bytes payload;
        bool valid;
        std::uint32_t id;
        std::uint32_t code;
        const char* message;
    };
    const Case cases[] = {
        {"ok with text and language",
         {101, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 7, 'S', 'u', 'c', 'c', 'e', 's', 's', 0, 0, 0, 0},
         true,
         0x102,
         0,
         "Success"},
        {"large id and code",
         {101, 0x80, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 2, 'n', 'o'},
         true,
         0x80000001,
         4,
         "no"},
        {"no text, as the oldest servers", {101, 0, 0, 0, 9, 0, 0, 0, 3}, true, 9, 3, ""},
        {"another packet type", {102, 0, 0, 0, 9, 0, 0, 0, 0}, false, 0, 0, ""},
        {"id without code", {101, 0, 0, 0, 9, 0, 0}, false, 0, 0, ""},
        {"empty", {}, false, 0, 0, ""},
        {"text longer than the packet",
         {101, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0, 5, 'a', 'b'},
         false,
         0,
         0,
         ""},
        {"length cut short", {101, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0}, false, 0, 0, ""},
    };
    // ASSERT stops at the first row whose acceptance is wrong, since the fields of such a row are
    // not worth comparing.
    for (const Case& c : cases) {
        SftpStatusReply reply;
        ASSERT_EQ(parseSftpStatusReply(c.payload, reply), c.valid) << c.name;
        if (c.valid) {
            EXPECT_EQ(reply.id, c.id) << c.name;
            EXPECT_EQ(reply.code, c.code) << c.name;
            EXPECT_EQ(reply.message, c.message) << c.name;
        }
    }
}
