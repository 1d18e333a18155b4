// The fuzz corpus and a few thousand random lines through the reader and the
// parser in every build, so that the guarantees the fuzzer checks hold in CI
// even where no fuzzer runs.

#include "remote/listing_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// Reads the bytes as a listing file; every entry must be fit to become a record.
std::size_t replay(const std::string& bytes) {
    // Writes the bytes to a temporary file, reads them back line by line and parses each line with
    // one parser, as a listing file is read. Every entry is checked against the rules the parser
    // must keep, and the number of entries is returned.
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    ListingParser parser(2026);
    ListingLineReader reader(file);
    std::string line;
    std::size_t entries = 0;
    while (reader.next(line)) {
        // The reader never returns more than ListingLineLimit bytes plus the line end.
        EXPECT_LE(line.size(), ListingLineLimit + 1);
        if (const auto entry = parser.parseLine(line)) {
            ++entries;
            // Links come back with kind File, so their names are checked here too.
            if (entry->kind == ListingEntry::Kind::File) {
                EXPECT_TRUE(isAcceptableRemoteName(entry->name)) << entry->name;
                EXPECT_NE(entry->name.front(), '.') << "only header lines may name a dot entry";
            } else {
                EXPECT_TRUE(isAcceptableRemotePath(entry->name)) << entry->name;
            }
            // An unrecognised month name gives month 0; no entry may carry a month past 12.
            EXPECT_LE(entry->date.month, 12);
        }
    }
    std::fclose(file);
    return entries;
}

TEST(ListingReplay, FuzzCorpus) {
    // The source tree's location comes from the environment, and the corpus lives below it.
    const char* source = std::getenv("QORFTP_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::filesystem::path corpus = std::filesystem::path(source) / "fuzz/corpus/listing";
    std::size_t files = 0;
    std::size_t entries = 0;
    for (const auto& item : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        entries += replay(bytes.str());
        ++files;
    }
    // At least four corpus files must have been read and at least one entry parsed, so an empty or
    // misplaced folder fails the test.
    EXPECT_GE(files, 4u);
    EXPECT_GT(entries, 0u) << "the corpus holds valid entries too";
}

// Lines stitched from pieces of real lines, blanks, colons, arrows and stray
// bytes: they reach every branch of the parser.
TEST(ListingReplay, RandomLines) {
    const std::vector<std::string> pieces = {"-rw-r--r--",
                                             "drwxr-xr-x",
                                             "lrwxrwxrwx",
                                             "crw-rw-rw-",
                                             "total",
                                             "1",
                                             "ftp",
                                             "5368709120",
                                             "18446744073709551616",
                                             "Jan",
                                             "Dec",
                                             "jan",
                                             "31",
                                             "12:00",
                                             "1996",
                                             "99:99",
                                             ":",
                                             "->",
                                             " -> ",
                                             "name",
                                             "with blank",
                                             ".",
                                             "..",
                                             "/",
                                             "a/b",
                                             "notes:",
                                             std::string(1, '\0'),
                                             "\r",
                                             "\t",
                                             "\x7f",
                                             "\xff",
                                             std::string(300, 'x'),
                                             "   ",
                                             "\n"};
    // A fixed seed gives the same listing on every run, so a failure can be repeated.
    std::mt19937 random(20261216);
    std::string listing;
    for (int line = 0; line < 5000; ++line) {
        // Zero to eleven pieces per line. About one piece in three gets no blank after it and runs
        // straight into the next.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            listing += pieces[random() % pieces.size()];
            if (random() % 3 != 0) {
                listing += ' ';
            }
        }
        listing += '\n';
    }
    // Only the checks inside replay matter here; the entry count is not tested.
    replay(listing);
    // Fields in the right order with random values: many parse, none breaks a rule.
    std::string wellFormed;
    for (int line = 0; line < 3000; ++line) {
        // Type letter, random size, month ("Mar" or the unknown "xyz"), day 0 to 39, a time or a
        // year, then a random piece as the name.
        wellFormed += std::string(random() % 2 ? "-" : "d") + "rw-r--r-- 1 u g " +
                      std::to_string(random()) + " " + (random() % 2 ? "Mar" : "xyz") + " " +
                      std::to_string(random() % 40) + " " + (random() % 2 ? "10:15" : "2001") +
                      " " + pieces[random() % pieces.size()] + "\n";
    }
    // More than 500 of the 3000 lines must give entries, so the checks run on accepted lines and
    // not only on refused ones.
    EXPECT_GT(replay(wellFormed), 500u);
}

} // namespace
