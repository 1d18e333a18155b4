/*
 * Tests how a local directory becomes file rows. toRecordDateTime turns a time_t into a local date
 * and time. appendDirectoryEntries reads a directory into a RecordBatch, whose rows reach the
 * file-list container when the batch is flushed or destroyed. The container's sort keeps the
 * parent row, the directories and the files in separate groups. ZoneScope pins TZ for one test so
 * times compare in a known zone, and TempTree builds the directories on disk.
 */
#include "local/local_listing.h"
#include "local/local_test_support.h"
#include "shell/main_window_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using localtest::TempTree;

// Sets the zone for one test; the zone strings need no zone database.
class ZoneScope {
  public:
    // Remembers whether TZ was set and its value, then sets the new zone. tzset makes the C
    // library's local-time functions read it.
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            m_old = old;
            m_had = true;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Puts back the old value, or removes TZ if there was none, so later tests see the zone they
    // started with.
    ~ZoneScope() {
        if (m_had) {
            ::setenv("TZ", m_old.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

  private:
    std::string m_old;
    bool m_had = false;
};

void setModified(const std::string& path, std::time_t when) {
    // Sets both access and modification time to the given whole second. A failing ASSERT in this
    // void helper ends only the helper, not the test.
    const timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Maps each top-level row by name. A row that is not a FileRecord fails the test without stopping
// it.
std::map<std::string, const FileRecord*> byName(const platform::Container& files) {
    std::map<std::string, const FileRecord*> records;
    for (const platform::ContainerRecord* record : files.topLevelRecords()) {
        const auto* file = dynamic_cast<const FileRecord*>(record);
        EXPECT_NE(file, nullptr);
        if (file) {
            records[file->name] = file;
        }
    }
    return records;
}

std::unique_ptr<platform::Container> fileList() {
    return std::make_unique<platform::Container>(nullptr, ID_LOCALFILES,
                                                 platform::ContainerStyle{true, false});
}

// 2003-03-15 13:45:31 UTC.
constexpr std::time_t Moment = 1047735931;

TEST(RecordDateTime, IsTheLocalTimeToTheSecond) {
    platform::CDate date;
    platform::CTime time;
    {
        ZoneScope zone("UTC0");
        toRecordDateTime(Moment, date, time);
        EXPECT_EQ(date, (platform::CDate{15, 3, 2003}));
        EXPECT_EQ(time, (platform::CTime{13, 45, 31, 0}));
    }
    {
        // One hour east of UTC, and past midnight for a late moment.
        ZoneScope zone("CET-1");
        toRecordDateTime(Moment, date, time);
        EXPECT_EQ(time, (platform::CTime{14, 45, 31, 0}));
        // Moment plus ten hours is 23:45:31 UTC, which CET-1 shows as 00:45:31 on the 16th.
        toRecordDateTime(Moment + 10 * 3600, date, time);
        EXPECT_EQ(date, (platform::CDate{16, 3, 2003}));
        EXPECT_EQ(time, (platform::CTime{0, 45, 31, 0}));
    }
}

TEST(DirectoryEntries, ListsFilesDirectoriesAndLinksToThem) {
    ZoneScope zone("UTC0");
    TempTree dir;
    dir.writeFile("plain", std::string(1234, 'p'));
    dir.writeFile("empty", "");
    // Sparse: 5 GiB of size on hardly any disk. Sizes are 64-bit all the way.
    dir.writeFile("huge", "");
    std::filesystem::resize_file(dir / "huge", 5368709120ull);
    dir.writeFile(".hidden", "h");
    dir.makeDirectory("subdir");
    dir.writeFile("subdir/inner", "i");
    dir.writeFile("target", std::string(77, 't'));
    dir.makeLink("target", "to-file");
    dir.makeLink("subdir", "to-dir");
    dir.makeLink("missing", "dangling");
    // A hidden link to an absolute path. It and the pipe below must stay out of the rows.
    dir.makeLink(dir / "plain", ".hidden-link");
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    setModified(dir / "plain", Moment);
    setModified(dir / "target", Moment + 3600);

    auto files = fileList();
    RecordBatch batch(files.get(), 2);
    ASSERT_TRUE(appendDirectoryEntries(dir.path(), batch));
    batch.flush();
    files->invalidate(); // shown: the rows take their order

    const auto records = byName(*files);
    // Eight rows: the hidden file, the hidden link and the pipe are not listed, while the dangling
    // link is.
    ASSERT_EQ(files->recordCount(), 8u);
    ASSERT_EQ(records.size(), 8u);
    for (const char* name : {"plain", "empty", "huge", "target", "to-file", "dangling"}) {
        ASSERT_TRUE(records.count(name)) << name;
        EXPECT_FALSE(records.at(name)->directory) << name;
    }
    // A directory, and a link to one, are directory rows; their size tells nothing.
    for (const char* name : {"subdir", "to-dir"}) {
        ASSERT_TRUE(records.count(name)) << name;
        EXPECT_TRUE(records.at(name)->directory) << name;
        EXPECT_TRUE(
            std::holds_alternative<std::monostate>(records.at(name)->cellValue(FIELD_SIZE)));
    }
    EXPECT_TRUE(records.at("to-dir")->link);
    EXPECT_FALSE(records.at("subdir")->link);
    const FileRecord* plain = records.at("plain");
    EXPECT_EQ(plain->size, 1234u);
    EXPECT_EQ(plain->date, (platform::CDate{15, 3, 2003}));
    EXPECT_EQ(plain->time, (platform::CTime{13, 45, 31, 0}));
    EXPECT_EQ(records.at("empty")->size, 0u);
    EXPECT_EQ(records.at("huge")->size, 5368709120ull);
    // A link shows its target's size and time.
    const FileRecord* link = records.at("to-file");
    EXPECT_EQ(link->size, 77u);
    // The target's modification time is Moment plus one hour, hence 14:45:31 in UTC.
    EXPECT_EQ(link->time, (platform::CTime{14, 45, 31, 0}));
    // A link that leads nowhere is listed with zero fields.
    const FileRecord* dangling = records.at("dangling");
    EXPECT_EQ(dangling->size, 0u);
    EXPECT_EQ(dangling->date, platform::CDate{});
    EXPECT_EQ(dangling->time, platform::CTime{});

    // Directories stand first; within each kind the records keep the directory's own order.
    std::vector<std::string> order = localtest::directoryOrder(dir.path());
    std::erase_if(order, [&](const std::string& name) { return !records.count(name); });
    std::stable_partition(order.begin(), order.end(),
                          [&](const std::string& name) { return records.at(name)->directory; });
    std::vector<std::string> shown;
    for (const platform::ContainerRecord* record : files->topLevelRecords()) {
        shown.emplace_back(record->text());
    }
    EXPECT_EQ(shown, order);
}

// The order of a file list: the way up, then the directories, then the files,
// each part by the column the user chose, whichever way; date and time sort as
// one moment, whichever of the two columns is chosen.
TEST(FileRows, SortInGroupsAndByTheWholeMoment) {
    auto files = fileList();
    files->setColumns({{"Name", platform::CFA_STRING, 0, FIELD_NAME},
                       {"Date", platform::CFA_DATE, 0, FIELD_DATE},
                       {"Time", platform::CFA_TIME, 0, FIELD_TIME},
                       {"Size", platform::CFA_ULONG, 0, FIELD_SIZE}});
    const auto add = [&](const char* name, bool directory, platform::CDate date,
                         platform::CTime time, std::uint64_t size) {
        auto row = std::make_unique<FileRecord>();
        row->name = name;
        row->directory = directory;
        row->date = date;
        row->time = time;
        row->size = size;
        // Every row is given the same precision, so only the date and time values tell the rows
        // apart when sorting by time.
        row->precision = platform::TimePrecision::Minutes;
        files->insertRecord(std::move(row), nullptr, false);
    };
    // The names run against the times, so that a tie on the date alone shows.
    const platform::CDate day{14, 5, 2024};
    add("a-late", false, day, {22, 26, 0, 0}, 1);
    add("zeta", true, day, {9, 0, 0, 0}, 0);
    add("b-early", false, day, {22, 24, 0, 0}, 3);
    add("yesterday", false, {13, 5, 2024}, {23, 59, 0, 0}, 2);
    add("alpha", true, {1, 1, 2020}, {}, 0);
    // The parent row is inserted last, yet it stands first in every order below.
    files->insertRecord(makeParentRow(), nullptr, false);
    files->invalidate();
    const auto order = [&] {
        std::vector<std::string> names;
        for (const platform::ContainerRecord* record : files->topLevelRecords()) {
            names.emplace_back(record->text());
        }
        return names;
    };
    EXPECT_EQ(order(),
              (std::vector<std::string>{"..", "zeta", "alpha", "a-late", "b-early", "yesterday"}))
        << "unsorted: the groups, each in the order it came";
    const struct {
        platform::ContainerSort sort;
        std::vector<std::string> expected;
    } cases[] = {
        {{0, true}, {"..", "alpha", "zeta", "a-late", "b-early", "yesterday"}},
        {{0, false}, {"..", "zeta", "alpha", "yesterday", "b-early", "a-late"}},
        {{1, true}, {"..", "alpha", "zeta", "yesterday", "b-early", "a-late"}},
        {{1, false}, {"..", "zeta", "alpha", "a-late", "b-early", "yesterday"}},
        {{2, true}, {"..", "alpha", "zeta", "yesterday", "b-early", "a-late"}},
        {{3, false}, {"..", "zeta", "alpha", "b-early", "yesterday", "a-late"}},
    };
    for (const auto& c : cases) {
        files->sortRecords(c.sort);
        EXPECT_EQ(order(), c.expected) << c.sort.column << (c.sort.ascending ? " up" : " down");
    }
}

TEST(DirectoryEntries, EmptyDirectoryMeansTheCurrentOne) {
    TempTree dir;
    dir.writeFile("here");
    // The working directory is changed for the read and restored after the batch's scope has
    // closed. That batch is never flushed explicitly, yet its row is in the container.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    auto files = fileList();
    {
        RecordBatch batch(files.get());
        EXPECT_TRUE(appendDirectoryEntries("", batch));
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(localtest::fileNames(*files), std::vector<std::string>{"here"});
}

TEST(DirectoryEntries, UnreadableDirectoryGivesNothing) {
    TempTree dir;
    dir.writeFile("file");
    auto files = fileList();
    RecordBatch batch(files.get());
    // A path below a regular file and a missing path both return false and add no rows.
    EXPECT_FALSE(appendDirectoryEntries(dir / "file/under", batch));
    EXPECT_FALSE(appendDirectoryEntries(dir / "missing", batch));
    batch.flush();
    EXPECT_EQ(files->recordCount(), 0u);
}

} // namespace
