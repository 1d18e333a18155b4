/*
 * Tests of the listing parser, the line reader and the line splitter. Each parser case hands one
 * line to ListingParser::parseLine and, through expectLine, compares every field of the returned
 * ListingEntry with an Expected built by the helpers below, or checks that no entry comes back.
 * The parser keeps state between calls: after a header line of a recursive listing such as "sub:",
 * later detail lines yield nothing. For that reason the plain-line table gives each case a fresh
 * parser, while the recursive test reuses one. ListingLineReader (over a FILE*) and
 * ListingLineSplitter (over pieces of text) cut bytes into lines that keep their line ends, and
 * both drop any line longer than ListingLineLimit together with its tail.
 */
#include "remote/listing_parser.h"
#include "remote/remote_listing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The year handed to each parser. A line whose last date field is a time of day gets this year in
// its date, while a line that gives a year keeps its own.
constexpr std::uint16_t ThisYear = 2026;

// What one line should yield. The defaults stand for no size, no time of day, and neither a link
// nor a header.
struct Expected {
    ListingEntry::Kind kind;
    std::string name;
    std::uint64_t size = 0;
    // Day, month, year in that order: "Mar 5 1996" is {5, 3, 1996}.
    platform::CDate date;
    // Hour and minute: "08:05" is {8, 5}. It stays empty when the line gives a year instead of a
    // time.
    platform::CTime time;
    // A time of day is given to the minute; a year gives none.
    platform::TimePrecision precision = platform::TimePrecision::None;
    // Set for a line whose type letter is "l"; kind stays File.
    bool link = false;
    bool header = false;
};

struct LineCase {
    const char* line;
    // Empty when parseLine must return no entry for the line.
    std::optional<Expected> result;
};

// Short names that keep each case of the tables on one line.
const ListingEntry::Kind File = ListingEntry::Kind::File;
const ListingEntry::Kind Dir = ListingEntry::Kind::Directory;
constexpr platform::TimePrecision Minutes = platform::TimePrecision::Minutes;
constexpr platform::TimePrecision NoTime = platform::TimePrecision::None;

// A directory named by a header line of a recursive listing: it has no details.
Expected header(const char* name) {
    // Header entries carry only a name: size, date and time stay empty and precision is None.
    return {Dir, name, 0, {}, {}, NoTime, false, true};
}
Expected dir(const char* name, platform::CDate date, platform::CTime time) {
    // Size is fixed at 0 here, so in every directory case the "512" shown on the line is not kept.
    return {Dir, name, 0, date, time, Minutes};
}
Expected file(const char* name, std::uint64_t size, platform::CDate date) {
    // The year field gives the date and no time of day, so precision is None.
    return {File, name, size, date, {}, NoTime};
}
Expected file(const char* name, std::uint64_t size, platform::CDate date, platform::CTime time) {
    return {File, name, size, date, time, Minutes};
}
// A link is a file until opening it shows otherwise.
Expected link(const char* name, std::uint64_t size, platform::CDate date) {
    // The size is the one shown on the link's own line, such as 9.
    return {File, name, size, date, {}, NoTime, true};
}

// SCOPED_TRACE adds the input line to every failure below. ASSERT_EQ ends the check when one side
// has an entry and the other has none, so the field comparisons run only when both exist.
void expectLine(ListingParser& parser, const LineCase& c) {
    SCOPED_TRACE(c.line);
    const std::optional<ListingEntry> entry = parser.parseLine(c.line);
    ASSERT_EQ(entry.has_value(), c.result.has_value());
    if (!entry) {
        return;
    }
    EXPECT_EQ(entry->kind, c.result->kind);
    EXPECT_EQ(entry->name, c.result->name);
    EXPECT_EQ(entry->link, c.result->link);
    EXPECT_EQ(entry->header, c.result->header);
    EXPECT_EQ(entry->size, c.result->size);
    EXPECT_EQ(entry->date, c.result->date);
    EXPECT_EQ(entry->time, c.result->time);
    EXPECT_EQ(entry->precision, c.result->precision);
}

// Single lines of a plain listing, each read by a fresh parser (no header met).
TEST(ListingParser, LinesOfAPlainListing) {
    // Only the three-letter "Jan" gives month 1; "jan" and "January" still give a record, but with
    // month 0. The line is refused for a tab, carriage return or bell in the name, a slash, a
    // missing name, a size that is negative, too large for 64 bits or a device's "1, 3", or a time
    // not written as hours and minutes. Names beginning with a dot give no record.
    const LineCase cases[] = {
        {"total 12\n", std::nullopt},
        {"drwxr-xr-x 2 ftp ftp 512 Jan 1 12:00 src\n", dir("src", {1, 1, ThisYear}, {12, 0})},
        {"lrwxrwxrwx 1 ftp ftp 9 Feb 2 1996 docs -> /var/docs\n", link("docs", 9, {2, 2, 1996})},
        {"lrwxrwxrwx 1 ftp ftp 9 Feb 2 1996 data.txt -> ../x/data.txt\n",
         link("data.txt", 9, {2, 2, 1996})},
        {"-rw-r--r-- 1 ftp ftp 1024 Mar 5 1996 old file.txt\n",
         file("old file.txt", 1024, {5, 3, 1996})},
        {"-rw-r--r-- 1 ftp ftp 10 Dec 24 23:59 x\n", file("x", 10, {24, 12, ThisYear}, {23, 59})},
        {"-rw-r--r-- 1 ftp ftp 10 jan 24 23:59 lower\n",
         file("lower", 10, {24, 0, ThisYear}, {23, 59})},
        {"-rw-r--r-- 1 ftp ftp 10 January 24 23:59 long\n",
         file("long", 10, {24, 0, ThisYear}, {23, 59})},
        // Sizes are 64-bit: 5 GiB stays 5 GiB.
        {"-rw-r--r-- 1 ftp ftp 5368709120 Jul 4 2020 big.iso\n",
         file("big.iso", 5368709120ull, {4, 7, 2020})},
        {"-rw-r--r--   1 ftp   ftp     7 Aug  9  08:05   tabs\tand blanks \n",
         std::nullopt}, // a tab is a control character: no record
        // A name is everything after the one blank that ends the time or year
        // field, with the blanks it begins or ends with.
        {"-rw-r--r--   1 ftp   ftp     7 Aug  9  08:05   many   inner   blanks   \n",
         file("  many   inner   blanks   ", 7, {9, 8, ThisYear}, {8, 5})},
        {"-rw-r--r-- 1 ftp ftp 3 Jan 1 12:00   two leading spaces.txt\n",
         file("  two leading spaces.txt", 3, {1, 1, ThisYear}, {12, 0})},
        {"-rw-r--r-- 1 ftp ftp 3 Jan  1  2020 trailing blank \n",
         file("trailing blank ", 3, {1, 1, 2020})},
        {"drwxr-xr-x 2 ftp ftp 512 Jan 1 12:00  indented dir\n",
         dir(" indented dir", {1, 1, ThisYear}, {12, 0})},
        {"lrwxrwxrwx 1 ftp ftp 9 Feb 2 1996  spaced link  -> x\n",
         link(" spaced link ", 9, {2, 2, 1996})},
        {"-rw-r--r-- 1 ftp ftp 3 Jan 1 12:00\n", std::nullopt},
        // Only a link line has a target: elsewhere "->" is part of the name.
        {"-rw-r--r-- 1 ftp ftp 3 Jan 1 12:00 a->b\n", file("a->b", 3, {1, 1, ThisYear}, {12, 0})},
        {"-rw-r--r-- 1 ftp ftp 3 Jan 1 12:00 a -> b\n",
         file("a -> b", 3, {1, 1, ThisYear}, {12, 0})},
        {"drwxr-xr-x 2 ftp ftp 512 Jan 1 12:00 x->y\n", dir("x->y", {1, 1, ThisYear}, {12, 0})},
        {"lrwxrwxrwx 1 ftp ftp 9 Feb 2 1996 a->b -> c\n", link("a->b", 9, {2, 2, 1996})},
        {"lrwxrwxrwx 1 ftp ftp 9 Feb 2 1996 no target\n", link("no target", 9, {2, 2, 1996})},
        {"-rw-r--r-- 1 ftp ftp 1 Jan 1 2000 last line without end",
         file("last line without end", 1, {1, 1, 2000})},
        // Dot entries add nothing.
        {"drwxr-xr-x 2 ftp ftp 512 Jan 1 12:00 .\n", std::nullopt},
        {"drwxr-xr-x 2 ftp ftp 512 Jan 1 12:00 ..\n", std::nullopt},
        {"-rw-r--r-- 1 ftp ftp 3 Jan 1 12:00 .profile\n", std::nullopt},
        {"lrwxrwxrwx 1 ftp ftp 3 Jan 1 12:00 .hidden -> x\n", std::nullopt},
        {".x\n", std::nullopt},
        {"ab\n", std::nullopt},
        {"", std::nullopt},
        // The four mended cases: blanks in directory and link names, a file named
        // "notes:", a colon in the name of a dated file, a device line.
        {"drwxr-xr-x 2 ftp ftp 512 Jan 1 12:00 dir with spaces\n",
         dir("dir with spaces", {1, 1, ThisYear}, {12, 0})},
        {"lrwxrwxrwx 1 ftp ftp 9 Feb 2 1996 my docs -> /var/my docs\n",
         link("my docs", 9, {2, 2, 1996})},
        {"-rw-r--r-- 1 ftp ftp 10 Jan 1 12:00 notes:\n",
         file("notes:", 10, {1, 1, ThisYear}, {12, 0})},
        {"-rw-r--r-- 1 ftp ftp 4 Jun 30 1996 a:b\n", file("a:b", 4, {30, 6, 1996})},
        {"crw-rw-rw- 1 root root 1, 3 Jan 1 12:00 null\n", std::nullopt},
        {"-rw-r--r-- 1 ftp ftp 10 Jan 1\n", std::nullopt},
        {"-rw-r--r-- 1 ftp ftp 10 Jan 1 12:00\n", std::nullopt},
        {"-rw-r--r-- 1 ftp ftp 10 Jan 1 12h00 odd\n", std::nullopt},
        {"-rw-r--r-- 1 ftp ftp -10 Jan 1 12:00 negative\n", std::nullopt},
        {"-rw-r--r-- 1 ftp ftp 99999999999999999999 Jan 1 12:00 huge\n", std::nullopt},
        // Hostile names never become records.
        {"-rw-r--r-- 1 ftp ftp 1 Jan 1 12:00 a/b\n", std::nullopt},
        {"drwxr-xr-x 2 ftp ftp 1 Jan 1 12:00 ../../etc\n", std::nullopt},
        {"lrwxrwxrwx 1 ftp ftp 1 Jan 1 12:00 x/y -> z\n", std::nullopt},
        {"-rw-r--r-- 1 ftp ftp 1 Jan 1 12:00 bell\x07\n", std::nullopt},
        {"-rw-r--r-- 1 ftp ftp 1 Jan 1 12:00 cr\rin name\n", std::nullopt},
    };
    // A fresh parser for each case, so no case sees header state left by another.
    for (const LineCase& c : cases) {
        ListingParser parser(ThisYear);
        expectLine(parser, c);
    }
}

// A name of 259 characters is kept. One of 260 makes parseLine return no entry at all, rather than
// a shortened name.
TEST(ListingParser, NamesThatDoNotFitAreLeftOutNotCut) {
    ListingParser parser(ThisYear);
    const std::string fits(259, 'n');
    const std::string tooLong(260, 'n');
    EXPECT_TRUE(parser.parseLine("-rw-r--r-- 1 ftp ftp 1 Jan 1 12:00 " + fits + "\n"));
    EXPECT_FALSE(parser.parseLine("-rw-r--r-- 1 ftp ftp 1 Jan 1 12:00 " + tooLong + "\n"));
    EXPECT_FALSE(parser.parseLine("drwxr-xr-x 2 ftp ftp 1 Jan 1 12:00 " + tooLong + "\n"));
    // The limit covers the owner field too: a 260-character owner rejects the line even though its
    // name is short.
    EXPECT_FALSE(parser.parseLine("-rw-r--r-- 1 " + tooLong + " ftp 1 Jan 1 12:00 owner\n"));
}

// A recursive listing: header lines name directories, and once the first one is
// met the lines of the blocks below add nothing.
TEST(ListingParser, HeaderLinesOfARecursiveListing) {
    // One parser for the whole sequence, since each result depends on the header lines before it.
    ListingParser parser(ThisYear);
    // The first line comes before any header and so is an entry; after "sub:", detail lines give
    // nothing. Header names lose the blanks before the colon ("my folder  :" gives "my folder")
    // and a leading "./" ("./level1/level2" gives "level1/level2"). A header is refused when its
    // path is empty or absolute, ends in a slash, has an empty, "." or ".." part, or holds a
    // control character.
    const LineCase sequence[] = {
        {"-rw-r--r-- 1 ftp ftp 2 Jan 1 12:00 top.txt\n",
         file("top.txt", 2, {1, 1, ThisYear}, {12, 0})},
        {"sub:\n", header("sub")},
        {"-rw-r--r-- 1 ftp ftp 2 Jan 1 12:00 inner.txt\n", std::nullopt},
        {"drwxr-xr-x 2 ftp ftp 512 Jan 1 12:00 deeper\n", std::nullopt},
        {"my folder  :\n", header("my folder")},
        {".hidden:\n", header(".hidden")}, // the dot rule is not for header lines
        {".:\n", std::nullopt},            // but "." and ".." name no entry
        // Deeper directories name their path below the listed one.
        {"sub/deeper:\n", header("sub/deeper")},
        {"./level1:\n", header("level1")},
        {"./level1/level2:\n", header("level1/level2")},
        {"./:\n", std::nullopt},
        {"a//b:\n", std::nullopt},
        {"a/./b:\n", std::nullopt},
        {"a/../../etc:\n", std::nullopt},
        {"../up:\n", std::nullopt},
        {"/absolute:\n", std::nullopt},
        {"trailing/:\n", std::nullopt},
        {"bell\x07/x:\n", std::nullopt},
        {"total 3\n", std::nullopt},
    };
    for (const LineCase& c : sequence) {
        expectLine(parser, c);
    }
    // Set by "sub:"; the refused headers after it do not clear it.
    EXPECT_TRUE(parser.headerSeen());
}

// A detail line whose name ends in a colon is an entry named with the colon, not a header, so the
// lines after it still give entries.
TEST(ListingParser, AnEntryEndingInAColonHidesNothing) {
    ListingParser parser(ThisYear);
    expectLine(parser, {"-rw-r--r-- 1 ftp ftp 10 Jan 1 12:00 notes:\n",
                        file("notes:", 10, {1, 1, ThisYear}, {12, 0})});
    expectLine(parser, {"drwxr-xr-x 2 ftp ftp 512 Jan 1 12:00 dir:\n",
                        dir("dir:", {1, 1, ThisYear}, {12, 0})});
    expectLine(parser, {"-rw-r--r-- 1 ftp ftp 3 Jan 1 12:00 after.txt\n",
                        file("after.txt", 3, {1, 1, ThisYear}, {12, 0})});
    // Neither colon-ending line counted as a header.
    EXPECT_FALSE(parser.headerSeen());
}

// Joins a parent path and a name with one slash. "/pub" and "src" give "/pub/src", an empty parent
// gives the name alone, and the root "/" gives "/src" rather than "//src".
TEST(ListingParser, SubdirectoryPaths) {
    EXPECT_EQ(remoteSubdirectoryPath("/pub", "src"), "/pub/src");
    EXPECT_EQ(remoteSubdirectoryPath("", "src"), "src");
    EXPECT_EQ(remoteSubdirectoryPath("/", "src"), "/src");
}

// Writes the content into a temporary file and reads it back through ListingLineReader, collecting
// lines until next returns false.
std::vector<std::string> readAllLines(const std::string& content) {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    // fwrite leaves the position at the end; without rewinding, the reader would see no bytes.
    std::rewind(file);
    ListingLineReader reader(file);
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) {
        lines.push_back(line);
    }
    std::fclose(file);
    return lines;
}

TEST(ListingLineReader, KeepsLineEndsAndBytesAndDropsOverLongLines) {
    // Exactly ListingLineLimit bytes: it is kept and comes back with its newline, so a returned
    // line can be ListingLineLimit + 1 bytes long.
    const std::string longest(ListingLineLimit, 'a');
    // One byte over the limit. In the content the tail follows it with no line end between them,
    // so the whole run up to the next newline must go.
    const std::string tooLong(ListingLineLimit + 1, 'b');
    // The tail of an over-long line must not pose as a line of its own.
    const std::string tail = "-rw-r--r-- 1 ftp ftp 1 Jan 1 12:00 phantom";
    // The "s" suffix builds a std::string that keeps the NUL; a plain literal would end at it.
    const std::string content =
        "first\n" + longest + "\n" + tooLong + tail + "\n" + "nul\0byte\n"s + "\n" + "no end";
    // Line ends are kept and the NUL stays inside its line. The empty line comes back as "\n", and
    // the final line without an end comes back as it is.
    const std::vector<std::string> expected = {"first\n", longest + "\n", "nul\0byte\n"s, "\n",
                                               "no end"};
    EXPECT_EQ(readAllLines(content), expected);
    // Empty input gives no lines at all, not one empty line.
    EXPECT_TRUE(readAllLines("").empty());
    // Lines that span the reader's buffer come back whole.
    std::string many;
    for (int i = 0; i < 20000; ++i) {
        // Line i reads "line i", so one sample such as lines[12345] checks both order and
        // wholeness.
        many += "line " + std::to_string(i) + "\n";
    }
    const auto lines = readAllLines(many);
    ASSERT_EQ(lines.size(), 20000u);
    EXPECT_EQ(lines[12345], "line 12345\n");
}

// Each piece goes in as a string_view. next takes bytes from its front and returns true each time
// a complete line is ready, holding a partial line between calls; finish returns a last line that
// had no end. Slices of 1, 5 and 300 bytes and the whole text must all give the same lines, with
// the over-long line and its "tail" dropped.
TEST(ListingLineSplitter, PiecesCutAnywhereGiveTheSameLines) {
    const std::string tooLong(ListingLineLimit + 1, 'b');
    const std::string content = "first\n" + tooLong + "tail\n" + "\n" + "third\n" + "no end";
    const std::vector<std::string> expected = {"first\n", "\n", "third\n", "no end"};
    for (const std::size_t piece :
         {std::size_t{1}, std::size_t{5}, std::size_t{300}, content.size()}) {
        ListingLineSplitter splitter;
        std::vector<std::string> lines;
        std::string line;
        for (std::size_t at = 0; at < content.size(); at += piece) {
            std::string_view text = std::string_view(content).substr(at, piece);
            // Drains every complete line in this piece before the next piece is cut.
            while (splitter.next(text, line)) {
                lines.push_back(line);
            }
        }
        // Only after the last piece: "no end" has no newline, so it comes out only here.
        if (splitter.finish(line)) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, expected) << "pieces of " << piece;
    }
}

TEST(ListingParser, ANulInANameRejectsTheLine) {
    ListingParser parser(ThisYear);
    // The "s" suffix passes the NUL to parseLine; the line is refused because of it.
    EXPECT_FALSE(parser.parseLine("-rw-r--r-- 1 ftp ftp 1 Jan 1 12:00 a\0b\n"s));
}

} // namespace
