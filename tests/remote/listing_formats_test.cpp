// Lines of the other listing formats, as servers send them: machine listings
// (MLSD) and Windows servers' listings, read per line beside the Unix format.

#include "ftp/mlsx_facts.h"
#include "remote/listing_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

constexpr std::uint16_t ThisYear = 2026;
const ListingEntry::Kind File = ListingEntry::Kind::File;
const ListingEntry::Kind Dir = ListingEntry::Kind::Directory;
constexpr platform::TimePrecision Seconds = platform::TimePrecision::Seconds;
constexpr platform::TimePrecision Minutes = platform::TimePrecision::Minutes;
constexpr platform::TimePrecision NoTime = platform::TimePrecision::None;

struct Expected {
    ListingEntry::Kind kind;
    std::string name;
    std::uint64_t size;
    platform::CDate date;
    platform::CTime time;
    platform::TimePrecision precision;
    bool link = false;
    std::optional<std::uint32_t> mode;
};

struct LineCase {
    const char* line;
    std::optional<Expected> result;
};

// The zone the lists show times in, for one test.
class TimeZone {
  public:
    explicit TimeZone(const char* zone) {
        const char* old = std::getenv("TZ");
        m_old = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (m_old) {
            ::setenv("TZ", m_old->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    std::optional<std::string> m_old;
};

void expectLines(std::initializer_list<LineCase> cases) {
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        ListingParser parser(ThisYear);
        const std::optional<ListingEntry> entry = parser.parseLine(c.line);
        ASSERT_EQ(entry.has_value(), c.result.has_value());
        if (!entry) {
            continue;
        }
        EXPECT_EQ(entry->kind, c.result->kind);
        EXPECT_EQ(entry->name, c.result->name);
        EXPECT_EQ(entry->size, c.result->size);
        EXPECT_EQ(entry->date, c.result->date);
        EXPECT_EQ(entry->time, c.result->time);
        EXPECT_EQ(entry->precision, c.result->precision);
        EXPECT_EQ(entry->link, c.result->link);
        EXPECT_EQ(entry->modeKnown, c.result->mode.has_value());
        if (c.result->mode) {
            EXPECT_EQ(entry->mode, *c.result->mode);
        }
    }
}

// Lines captured from servers that offer MLSD (pyftpdlib, ProFTPD, Pure-FTPd,
// IIS, FileZilla Server), read in UTC.
TEST(ListingFormats, MachineListingLines) {
    const TimeZone utc("UTC");
    expectLines({
        {"type=file;size=156;perm=r;modify=20071029155301;unique=8012; music.mp3\r\n",
         Expected{File, "music.mp3", 156, {29, 10, 2007}, {15, 53, 1}, Seconds}},
        {"type=dir;size=0;perm=el;modify=20071127230206;unique=801e33; ebooks\r\n",
         Expected{Dir, "ebooks", 0, {27, 11, 2007}, {23, 2, 6}, Seconds}},
        // Sizes past 4 GiB stay exact.
        {"type=file;size=5368709120;modify=20240229120000.123;perm=fdrwa; disk image.iso\r\n",
         Expected{File, "disk image.iso", 5368709120ull, {29, 2, 2024}, {12, 0, 0}, Seconds}},
        {"modify=20120822211414;perm=adfr;size=1103;type=file;unique=FE03U10006D95;"
         "UNIX.group=1001;UNIX.mode=0644;UNIX.owner=1001; ftp-sample.txt\r\n",
         Expected{File, "ftp-sample.txt", 1103, {22, 8, 2012}, {21, 14, 14}, Seconds, false, 0644}},
        {"type=file;size=1048576;modify=20240312094512;UNIX.mode=4755;UNIX.uid=1000;"
         "UNIX.gid=1000;unique=803g2a0ea; setuid tool\r\n",
         Expected{File, "setuid tool", 1048576, {12, 3, 2024}, {9, 45, 12}, Seconds, false, 04755}},
        {"modify=20261217082541;perm=radfwMT;size=1;type=file;unique=fe00ga74055;unix.mode=0o640;"
         " b c.txt\r\n",
         Expected{File, "b c.txt", 1, {17, 12, 2026}, {8, 25, 41}, Seconds, false, 0640}},
        // ProFTPD 1.3.8 and Pure-FTPd 1.0.50 as the tests run them: every
        // fact they send by default, directories with "sizd" instead of a size.
        {"modify=19960304050607;perm=adfrw;size=100;type=file;unique=FE00UA743D9;UNIX.group=65534;"
         "UNIX.groupname=nogroup;UNIX.mode=0640;UNIX.owner=65534;UNIX.ownername=tester; a.bin\r\n",
         Expected{File, "a.bin", 100, {4, 3, 1996}, {5, 6, 7}, Seconds, false, 0640}},
        {"modify=20261217140020;perm=fle;type=dir;unique=FE00UA76058;UNIX.group=0;"
         "UNIX.groupname=nogroup;UNIX.mode=0755;UNIX.owner=0;UNIX.ownername=tester; "
         "\xc3\x9cn\xc3\xafcode dir\r\n",
         Expected{Dir,
                  "\xc3\x9cn\xc3\xafcode dir",
                  0,
                  {17, 12, 2026},
                  {14, 0, 20},
                  Seconds,
                  false,
                  0755}},
        {"type=file;size=100;modify=19960304050607;UNIX.mode=0640;UNIX.uid=65534;UNIX.gid=0;"
         "unique=fe00ga74056; a.bin\r\n",
         Expected{File, "a.bin", 100, {4, 3, 1996}, {5, 6, 7}, Seconds, false, 0640}},
        {"type=dir;sizd=4096;modify=20261217133601;UNIX.mode=0755;UNIX.uid=0;UNIX.gid=0;"
         "unique=fe00ga740b2; dir\r\n",
         Expected{Dir, "dir", 0, {17, 12, 2026}, {13, 36, 1}, Seconds, false, 0755}},
        {"Type=file;Size=41;Modify=20100614093515; test.txt\r\n",
         Expected{File, "test.txt", 41, {14, 6, 2010}, {9, 35, 15}, Seconds}},
        // Links: told as such (their target unknown), or listed as what they
        // lead to by servers that follow them.
        {"modify=20130105235020;perm=adfr;size=7;type=OS.unix=symlink;UNIX.mode=0777; latest\r\n",
         Expected{File, "latest", 7, {5, 1, 2013}, {23, 50, 20}, Seconds, true, 0777}},
        {"modify=20261217133554;perm=adfrw;size=5;type=OS.unix=symlink;unique=FE00UA743D9;"
         "UNIX.group=65534;UNIX.groupname=nogroup;UNIX.mode=0777;UNIX.owner=65534;"
         "UNIX.ownername=tester; link\r\n",
         Expected{File, "link", 5, {17, 12, 2026}, {13, 35, 54}, Seconds, true, 0777}},
        // Pure-FTPd names no target when the login is chrooted.
        {"type=OS.unix=slink:;size=5;modify=20261217133554;UNIX.mode=0777;UNIX.uid=0;UNIX.gid=0;"
         "unique=fe00ga7437f; link\r\n",
         Expected{File, "link", 5, {17, 12, 2026}, {13, 35, 54}, Seconds, true, 0777}},
        {"type=OS.unix=slink:/srv/my files;size=9;modify=20261216131300; my files\r\n",
         Expected{File, "my files", 9, {16, 12, 2026}, {13, 13, 0}, Seconds, true}},
        // The name is everything after the one blank behind the facts.
        {"type=file;size=3;modify=20261216131300;  two blanks; and a semicolon \r\n",
         Expected{File, " two blanks; and a semicolon ", 3, {16, 12, 2026}, {13, 13, 0}, Seconds}},
        {"type=file;size=5;modify=20261216131300; r\xc3\xa9sum\xc3\xa9.txt\r\n",
         Expected{File, "r\xc3\xa9sum\xc3\xa9.txt", 5, {16, 12, 2026}, {13, 13, 0}, Seconds}},
        // Bytes that are not UTF-8 are kept as they came: the download needs them.
        {"type=file;size=2; caf\xe9.txt\n", Expected{File, "caf\xe9.txt", 2, {}, {}, NoTime}},
        // A name that ends in ":" is no header line here.
        {"type=dir;modify=20261216131300; notes:\r\n",
         Expected{Dir, "notes:", 0, {16, 12, 2026}, {13, 13, 0}, Seconds}},
        // The listed directory, its parent, hidden entries, devices: no entry.
        {"modify=20120822211414;perm=flcdmpe;type=cdir;UNIX.mode=0755; .\r\n", std::nullopt},
        {"modify=20120822211414;perm=flcdmpe;type=pdir;UNIX.mode=0755; ..\r\n", std::nullopt},
        {"type=cdir;sizd=4096;modify=20261216131300; /home/user\r\n", std::nullopt},
        {"type=file;size=12;modify=20261216131300; .profile\r\n", std::nullopt},
        {"type=OS.unix=chr-1/3;modify=20261216131300; null\r\n", std::nullopt},
        // Hostile names never become records.
        {"type=file;size=1; ../../etc/passwd\r\n", std::nullopt},
        {"type=dir; a/b\r\n", std::nullopt},
        {"type=file;size=1; bell\x07\r\n", std::nullopt},
        // A size that is no number is left unknown; the entry stays.
        {"type=file;size=-1;modify=2026121613130; odd\r\n",
         Expected{File, "odd", 0, {}, {}, NoTime}},
    });
}

// What a folder walk takes from a machine listing line besides the row: the
// UTC time as given, the identity that tells a directory reached twice, and
// where a link leads when the server says it.
TEST(ListingFormats, MachineListingLinesKeepTheirUtcTimeIdentityAndLinkTarget) {
    const TimeZone berlin("CET-1");
    ListingParser parser(ThisYear);
    const auto dir = parser.parseLine("type=dir;modify=20261216131300;unique=803g2a0ea; src\r\n");
    ASSERT_TRUE(dir);
    EXPECT_TRUE(dir->modifiedKnown);
    EXPECT_EQ(dir->modified, 1797426780);
    EXPECT_EQ(dir->identity, "803g2a0ea");
    const auto link = parser.parseLine("type=OS.unix=slink:../a b;size=3; to a b\r\n");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->linkTarget, "../a b");
    EXPECT_FALSE(link->modifiedKnown);
    EXPECT_TRUE(link->identity.empty());
}

// The time of a machine listing is UTC, shown in the zone of the user.
TEST(ListingFormats, MachineListingTimesShowInLocalTime) {
    const TimeZone berlin("CET-1");
    expectLines({
        {"type=file;size=1;modify=20261231233000; new year.txt\r\n",
         Expected{File, "new year.txt", 1, {1, 1, 2027}, {0, 30, 0}, Seconds}},
    });
}

// Lines captured from IIS and other Windows servers.
TEST(ListingFormats, WindowsListingLines) {
    expectLines({
        {"12-16-26  01:13PM       <DIR>          My Documents\r\n",
         Expected{Dir, "My Documents", 0, {16, 12, 2026}, {13, 13}, Minutes}},
        {"12-16-26  01:13PM            1234 report.txt\r\n",
         Expected{File, "report.txt", 1234, {16, 12, 2026}, {13, 13}, Minutes}},
        {"01-02-2026  11:05AM                 0 empty file.txt\n",
         Expected{File, "empty file.txt", 0, {2, 1, 2026}, {11, 5}, Minutes}},
        {"04-27-00  12:09AM       <DIR>          licensed\r\n",
         Expected{Dir, "licensed", 0, {27, 4, 2000}, {0, 9}, Minutes}},
        {"10-23-98  12:00PM           5368709120 big.iso\r\n",
         Expected{File, "big.iso", 5368709120ull, {23, 10, 1998}, {12, 0}, Minutes}},
        {"07-18-2019  21:44              418 twenty-four hours.log\r\n",
         Expected{File, "twenty-four hours.log", 418, {18, 7, 2019}, {21, 44}, Minutes}},
        {"12-16-26  01:13PM       <DIR>          notes:\r\n",
         Expected{Dir, "notes:", 0, {16, 12, 2026}, {13, 13}, Minutes}},
        {"12-16-26  01:13PM       <DIR>          .\r\n", std::nullopt},
        {"12-16-26  01:13PM       <DIR>          ..\r\n", std::nullopt},
        {"12-16-26  01:13PM            1234 ..\\..\\boot.ini\r\n", std::nullopt},
        {"12-16-26  01:13PM            1234 a/b\r\n", std::nullopt},
        {"13-16-26  01:13PM            1234 no such month\r\n", std::nullopt},
        {"12-16-26  13:13PM            1234 no such hour\r\n", std::nullopt},
        {"12-16-26  01:13PM            12x4 no size\r\n", std::nullopt},
        {"12-16-26  01:13PM       <DIR>\r\n", std::nullopt},
    });
}

// A listing may mix the formats line by line (a proxy in front of several
// servers, a server that changed its mind): each line is read as what it is.
TEST(ListingFormats, EachLineIsReadInItsOwnFormat) {
    const TimeZone utc("UTC");
    ListingParser parser(ThisYear);
    const char* lines[] = {
        "-rw-r--r-- 1 ftp ftp 10 Dec 24 23:59 unix.txt\n",
        "12-16-26  01:13PM            1234 windows.txt\r\n",
        "type=file;size=7;modify=20261216131300; machine.txt\r\n",
    };
    std::string names;
    for (const char* line : lines) {
        const auto entry = parser.parseLine(line);
        ASSERT_TRUE(entry) << line;
        names += entry->name + " ";
    }
    EXPECT_EQ(names, "unix.txt windows.txt machine.txt ");
}

// The permission bits of Unix lines, for the permissions column.
TEST(ListingFormats, UnixLinesTellTheirPermissionBits) {
    expectLines({
        {"-rw-r--r-- 1 ftp ftp 10 Dec 24 23:59 plain\n",
         Expected{File, "plain", 10, {24, 12, ThisYear}, {23, 59}, Minutes, false, 0644}},
        {"-rwsr-x--- 1 ftp ftp 10 Dec 24 23:59 setuid\n",
         Expected{File, "setuid", 10, {24, 12, ThisYear}, {23, 59}, Minutes, false, 04750}},
        {"drwxrwxrwt 2 ftp ftp 512 Dec 24 23:59 tmp\n",
         Expected{Dir, "tmp", 0, {24, 12, ThisYear}, {23, 59}, Minutes, false, 01777}},
        {"-rwxr-Sr-T 1 ftp ftp 10 Dec 24 23:59 odd bits\n",
         Expected{File, "odd bits", 10, {24, 12, ThisYear}, {23, 59}, Minutes, false, 03744}},
    });
}

// The entry line of an MLST answer, for resuming where SIZE or MDTM say nothing.
TEST(ListingFormats, TheEntryLineOfAnMlstAnswer) {
    MlsxEntry entry;
    ASSERT_TRUE(parseMlstReply("Listing big.iso\n"
                               " type=file;size=5368709120;modify=20261216131300; big.iso\n"
                               "End",
                               entry));
    EXPECT_EQ(entry.name, "big.iso");
    EXPECT_TRUE(entry.sizeKnown);
    EXPECT_EQ(entry.size, 5368709120ull);
    EXPECT_TRUE(entry.modifiedKnown);
    EXPECT_EQ(entry.modified, 1797426780);
    EXPECT_FALSE(parseMlstReply("Listing big.iso\nEnd", entry));
    EXPECT_FALSE(parseMlstReply("Listing x\n not facts at all\nEnd", entry));
}

} // namespace
