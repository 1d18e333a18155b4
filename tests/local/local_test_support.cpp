/*
 * Helpers for the local-side tests: a temporary directory that removes itself, and readers that
 * turn the tree and file containers into plain names and entries. The tree helpers walk records
 * depth first from the container's top-level records, so parents come before their children. The
 * row helpers read only top-level rows and keep those that a given row-type test accepts. TempTree
 * makes its directory on construction and removes it in its destructor, ignoring errors there.
 */
#include "local/local_test_support.h"

#include <dirent.h>
#include <fstream>
#include <functional>
#include <stdlib.h>

namespace localtest {

// mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable string; on
// failure the path is left empty and the test is marked failed.
TempTree::TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorftp-local-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    m_path = made ? std::string(made) : std::string();
}

// Removes the whole tree and ignores errors, so the destructor never throws.
TempTree::~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void TempTree::makeDirectory(const std::string& relative) const {
    std::filesystem::create_directories(*this / relative);
}

void TempTree::writeFile(const std::string& relative, const std::string& content) const {
    std::ofstream(*this / relative, std::ios::binary) << content;
}

void TempTree::makeLink(const std::string& target, const std::string& relative) const {
    std::filesystem::create_symlink(target, *this / relative);
}

// gtest uses this to print a TreeEntry when a comparison fails.
void PrintTo(const TreeEntry& entry, std::ostream* out) {
    *out << "{" << entry.name << ", " << entry.path << ", kind " << int(entry.kind) << ", under "
         << entry.parentPath << "}";
}

// Entries come out depth first, each carrying its parent's path, and top-level records get an
// empty parent path. A record that is not a LocalDirRecord fails the test, and its branch is
// skipped.
std::vector<TreeEntry> treeEntries(const platform::Container& container) {
    std::vector<TreeEntry> entries;
    std::function<void(const platform::ContainerRecord*, const std::string&)> walk =
        [&](const platform::ContainerRecord* record, const std::string& parentPath) {
            const auto* dir = dynamic_cast<const LocalDirRecord*>(record);
            EXPECT_NE(dir, nullptr);
            if (!dir) {
                return;
            }
            entries.push_back({std::string(dir->name()), dir->path(), dir->kind(), parentPath});
            for (const platform::ContainerRecord* child : record->childRecords()) {
                walk(child, dir->path());
            }
        };
    for (const platform::ContainerRecord* record : container.topLevelRecords()) {
        walk(record, std::string());
    }
    return entries;
}

// Returns the first match found depth first, or null if there is none; the root entry is skipped
// even when its path matches.
LocalDirRecord* findDirectory(const platform::Container& container, const std::string& path) {
    std::function<LocalDirRecord*(platform::ContainerRecord*)> find =
        [&](platform::ContainerRecord* record) {
            auto* dir = dynamic_cast<LocalDirRecord*>(record);
            if (dir && dir->path() == path && dir->kind() != LOCAL_ROOT) {
                return dir;
            }
            for (platform::ContainerRecord* child : record->childRecords()) {
                if (LocalDirRecord* found = find(child)) {
                    return found;
                }
            }
            return static_cast<LocalDirRecord*>(nullptr);
        };
    for (platform::ContainerRecord* record : container.topLevelRecords()) {
        if (LocalDirRecord* found = find(record)) {
            return found;
        }
    }
    return nullptr;
}

std::vector<std::string> childNames(const platform::ContainerRecord* record) {
    std::vector<std::string> names;
    for (const platform::ContainerRecord* child : record->childRecords()) {
        names.emplace_back(child->text());
    }
    return names;
}

namespace {

// kind is a row-type test such as asFileRow, and only top-level rows are read.
std::vector<std::string> rowNames(const platform::Container& container,
                                  const FileRecord* (*kind)(const platform::ContainerRecord*)) {
    std::vector<std::string> names;
    for (const platform::ContainerRecord* record : container.topLevelRecords()) {
        if (kind(record)) {
            names.emplace_back(record->text());
        }
    }
    return names;
}

} // namespace

std::vector<std::string> fileNames(const platform::Container& container) {
    return rowNames(container, asFileRow);
}

std::vector<std::string> directoryRows(const platform::Container& container) {
    return rowNames(container, asDirectoryRow);
}

// Names come in the order readdir gives them, . and .. included; a directory that cannot be opened
// gives an empty list.
std::vector<std::string> directoryOrder(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(path.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            names.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    return names;
}

} // namespace localtest
