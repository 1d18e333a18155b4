/*
 * Checks parentDirectory and childPath as string functions on slash-separated paths, used the same
 * way for local and remote paths.
 */
#include "shell/directory_path.h"

#include <gtest/gtest.h>

namespace {

// A trailing slash is dropped before the last part is cut, so "/a/b/" gives "/a". The root, the
// empty path and a single name have an empty parent, and blanks are kept.
TEST(DirectoryPath, ParentOfLocalAndRemotePaths) {
    const struct {
        const char* path;
        const char* parent;
    } cases[] = {
        {"/a/b", "/a"}, {"/a/b/", "/a"}, {"/a", "/"}, {"/mnt/data/", "/mnt"}, {"/", ""}, {"//", ""},
        {"", ""},       {"a/b", "a"},    {"a", ""},   {"a/b c/d e", "a/b c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parentDirectory(c.path), c.parent) << c.path;
    }
}

TEST(DirectoryPath, ChildOfADirectory) {
    EXPECT_EQ(childPath("/pub", "src"), "/pub/src");
    EXPECT_EQ(childPath("/pub/", "src"), "/pub/src");
    // Only one slash joins the two parts, and an empty directory leaves the name relative.
    EXPECT_EQ(childPath("/", "src"), "/src");
    EXPECT_EQ(childPath("", "src"), "src");
}

} // namespace
