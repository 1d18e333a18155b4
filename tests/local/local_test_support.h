#pragma once
// Temporary directory trees and container readers for the local-side tests.

#include "local/records.h"
#include "platform/container.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace localtest {

// A fresh temporary directory, removed with its contents at the end.
class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& relative) const { return m_path + "/" + relative; }

    void makeDirectory(const std::string& relative) const;
    void writeFile(const std::string& relative, const std::string& content = "x") const;
    void makeLink(const std::string& target, const std::string& relative) const;

  private:
    std::string m_path;
};

// A tree record as plain values, with the path of its parent (empty at the top).
struct TreeEntry {
    std::string name;
    std::string path;
    LocalDirKind kind;
    std::string parentPath;
    bool operator==(const TreeEntry&) const = default;
};
void PrintTo(const TreeEntry& entry, std::ostream* out);

// Every record of the container in pre-order.
std::vector<TreeEntry> treeEntries(const platform::Container& container);
// The record with this path, or nullptr.
LocalDirRecord* findDirectory(const platform::Container& container, const std::string& path);
// The children's names of the record, in container order.
std::vector<std::string> childNames(const platform::ContainerRecord* record);
// Names of the file rows of a file list, and of its directory rows (with ".."),
// in container order.
std::vector<std::string> fileNames(const platform::Container& container);
std::vector<std::string> directoryRows(const platform::Container& container);

// Names in the directory as the file system returns them (its own order).
std::vector<std::string> directoryOrder(const std::string& path);

} // namespace localtest
