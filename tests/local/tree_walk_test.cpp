#include "local/local_test_support.h"
#include "local/record_batch.h"
#include "local/tree_walk.h"
#include "platform/testing/test_backend.h"
#include "platform/window_system.h"
#include "shell/main_window_data.h"
#include "support/shell_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace {

using localtest::TempTree;
using localtest::TreeEntry;

// A tree container with one directory record to walk under.
struct WalkTarget {
    std::unique_ptr<platform::Container> tree =
        std::make_unique<platform::Container>(nullptr, ID_LOCALTREE, platform::ContainerStyle{});
    LocalDirRecord* top = nullptr;

    explicit WalkTarget(const std::string& path) {
        top = static_cast<LocalDirRecord*>(tree->insertRecord(
            std::make_unique<LocalDirRecord>(path, path, LOCAL_DIRECTORY), nullptr, true));
    }

    // The directories below the top record, sorted by path.
    std::vector<TreeEntry> below() const {
        std::vector<TreeEntry> entries = localtest::treeEntries(*tree);
        entries.erase(entries.begin());
        std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.path < b.path; });
        return entries;
    }
};

std::vector<TreeEntry> walk(const std::string& start, const std::string& includePath = "",
                            std::size_t batchSize = RecordBatch::DefaultSize) {
    WalkTarget target(start);
    {
        RecordBatch batch(target.tree.get(), batchSize);
        walkDirectoryTree(start, target.top, batch, includePath);
    }
    return target.below();
}

TreeEntry directory(const TempTree& root, const std::string& relative) {
    const std::string path = root / relative;
    const std::size_t slash = path.rfind('/');
    return {path.substr(slash + 1), path, LOCAL_DIRECTORY, path.substr(0, slash)};
}

// Directories, a hidden one with a child, links to a directory (one of them a loop),
// a dangling link, a file and a pipe: only the plain, visible directories count.
void buildMixedTree(const TempTree& root) {
    root.makeDirectory("a/b/c");
    root.makeDirectory("a/.git/objects");
    root.makeDirectory("d");
    root.makeDirectory(".hidden/inner");
    root.writeFile("file.txt");
    root.writeFile("a/b/notes");
    root.makeLink("a", "link-to-a");
    root.makeLink("../..", "a/b/loop");
    root.makeLink("nowhere", "dangling");
    ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
}

TEST(TreeWalk, KeepsVisibleDirectoriesInFileSystemOrder) {
    TempTree root;
    buildMixedTree(root);
    WalkTarget target(root.path());
    {
        RecordBatch batch(target.tree.get());
        walkDirectoryTree(root.path(), target.top, batch, "");
    }
    const std::vector<TreeEntry> expected = {directory(root, "a"), directory(root, "a/b"),
                                             directory(root, "a/b/c"), directory(root, "d")};
    EXPECT_EQ(target.below(), expected);

    // Siblings stand in the order the directory returns them, not sorted.
    std::vector<std::string> order = localtest::directoryOrder(root.path());
    std::erase_if(order, [](const std::string& name) { return name != "a" && name != "d"; });
    EXPECT_EQ(localtest::childNames(target.top), order);
}

TEST(TreeWalk, BatchBoundariesDoNotChangeTheTree) {
    TempTree root;
    buildMixedTree(root);
    root.makeDirectory("a/b/c/e/f");
    root.makeDirectory("d/g");
    const std::vector<TreeEntry> whole = walk(root.path());
    ASSERT_EQ(whole.size(), 7u);
    for (std::size_t size : {1u, 2u, 3u}) {
        EXPECT_EQ(walk(root.path(), "", size), whole) << "batch size " << size;
    }
}

TEST(TreeWalk, UnreadableStartGivesNoChildren) {
    TempTree root;
    root.writeFile("file");
    EXPECT_TRUE(walk(root / "file/under").empty());
    EXPECT_TRUE(walk(root / "file").empty());
    EXPECT_TRUE(walk(root / "missing").empty());
}

TEST(TreeWalk, StaysOnTheMountItStartsOn) {
    if (!std::filesystem::exists("/proc/self/fd")) {
        GTEST_SKIP() << "no /proc mounted";
    }
    // From the root file system, only /proc and below would pass the /I rule; /proc is
    // a mount of its own, so nothing is added.
    EXPECT_TRUE(walk("", "/proc/self/fd").empty());
}

TEST(TreeWalk, IncludePathKeepsAncestorsAndWhatIsBelow) {
    TempTree root;
    root.makeDirectory("work/ftp/x");
    root.makeDirectory("work/other");
    root.makeDirectory("workshop/y");
    root.makeDirectory("play");
    struct Case {
        std::string include;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {root / "work/ftp", {"work", "work/ftp", "work/ftp/x"}},
        // A directory whose path merely begins with the /I text is kept too.
        {root / "work", {"work", "work/ftp", "work/ftp/x", "work/other", "workshop", "workshop/y"}},
        {root / "WORK", {}},
        {root / "work/ftp/", {"work", "work/ftp", "work/ftp/x"}},
    };
    for (const Case& c : cases) {
        std::vector<TreeEntry> expected;
        for (const std::string& relative : c.kept) {
            expected.push_back(directory(root, relative));
        }
        EXPECT_EQ(walk(root.path(), c.include), expected) << c.include;
    }
}

// The user deletes a directory while the walk is inside it: the walk leaves it
// and goes on with the rest, and nothing is attached below the freed record.
TEST(TreeWalk, LeavesADirectoryRemovedWhileItIsInsideAndGoesOn) {
    ensureTestApplication();
    platform::TestBackend backend;
    platform::WindowSystem windowSystem(backend);
    TempTree root;
    for (int i = 0; i < 300; ++i) {
        root.makeDirectory("inside/d" + std::to_string(i));
    }
    root.makeDirectory("elsewhere/x");
    WalkTarget target(root.path());
    RecordBatch batch(target.tree.get(), 1); // every record is a trip to this thread
    std::atomic<bool> done{false};
    std::thread walker([&] {
        walkDirectoryTree(root.path(), target.top, batch, "");
        batch.flush();
        done = true;
    });
    LocalDirRecord* inside = nullptr;
    ASSERT_TRUE(windowSystem.processUntil([&] {
        inside = localtest::findDirectory(*target.tree, root / "inside");
        return inside && !inside->childRecords().empty();
    }));
    target.tree->removeRecord(inside);
    ASSERT_TRUE(windowSystem.processUntil([&] { return done.load(); }));
    walker.join();

    EXPECT_LE(batch.dropped(), 1u) << "the walk went on below the removed directory";
    EXPECT_EQ(localtest::findDirectory(*target.tree, root / "inside"), nullptr);
    EXPECT_NE(localtest::findDirectory(*target.tree, root / "elsewhere/x"), nullptr);
}

TEST(TreeWalk, LeavesOutDirectoriesWhosePathWouldPassTheLimit) {
    TempTree root;
    const std::string part(60, 'n');
    std::string relative = part;
    while ((root / relative).size() <= LOCAL_PATH_LIMIT + 60) {
        relative += "/" + part;
    }
    root.makeDirectory(relative);
    std::set<std::string> expected;
    for (std::size_t end = relative.find('/');; end = relative.find('/', end + 1)) {
        const std::string path = root / relative.substr(0, end);
        if (path.size() <= LOCAL_PATH_LIMIT) {
            expected.insert(path);
        }
        if (end == std::string::npos) {
            break;
        }
    }
    std::set<std::string> found;
    for (const TreeEntry& entry : walk(root.path())) {
        found.insert(entry.path);
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(found, expected);
}

} // namespace
