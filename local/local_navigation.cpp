/*
 * Finds or builds the local tree's record for an absolute directory path and moves the local side
 * there. The path is normalised lexically, matched to the volume with the longest mount point that
 * holds it (looking at the tree's volumes and then at the mount table), and walked one name at a
 * time below that volume. Each missing record is inserted and every record above the target is
 * expanded. The goTo functions stat the path, select the record and post a refresh, while the row
 * and parent actions work out a path from LocalTitle first.
 */
#include "local/local_navigation.h"

#include "local/tree_walk.h"
#include "local/volumes.h"
#include "shell/directory_path.h"
#include "shell/user_messages.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A record's path as a directory path: a volume's without its trailing "/"
// ("/" stays "/").
std::string_view directoryPathOf(const LocalDirRecord& record) {
    // A volume's record path ends in "/", so "/home/" gives "/home"; "/" has size 1 and is kept as
    // it is.
    std::string_view path = record.path();
    if (path.size() > 1 && path.ends_with('/')) {
        path.remove_suffix(1);
    }
    return path;
}

LocalDirRecord* rootRecord(platform::Container* tree) {
    auto* root = dynamic_cast<LocalDirRecord*>(tree->firstRecord());
    // The root is expected as the tree's first record; anything else there gives nullptr, and
    // showLocalDirectory then fails.
    return root && root->kind() == LOCAL_ROOT ? root : nullptr;
}

// The volume record that holds the path: the one with the longest mount point.
// A volume the tree lacks is added below the root.
LocalDirRecord* volumeHolding(platform::Container* tree, LocalDirRecord* root,
                              const std::string& path) {
    // Among the tree's volumes the longest holding mount point wins: for "/home/a" both "/" and
    // "/home" hold it, and "/home" (5 characters) beats "/" (1).
    LocalDirRecord* best = nullptr;
    for (platform::ContainerRecord* child = tree->firstChild(root); child;
         child = tree->nextRecord(child)) {
        auto* volume = dynamic_cast<LocalDirRecord*>(child);
        if (volume && volume->kind() == LOCAL_DRIVE &&
            mountPointHolds(directoryPathOf(*volume), path) &&
            (!best || directoryPathOf(*volume).size() > directoryPathOf(*best).size())) {
            best = volume;
        }
    }
    // The mount table is searched too, so a volume the start-up options left out of the tree can
    // still be reached.
    std::string mountPoint;
    for (const MountEntry& mount : readMountTable()) {
        if (mountPointHolds(mount.mountPoint, path) &&
            mount.mountPoint.size() > mountPoint.size()) {
            mountPoint = mount.mountPoint;
        }
    }
    // The tree's volume is kept when the table offers nothing longer; a longer table entry means a
    // volume the tree lacks.
    if (mountPoint.empty() || (best && directoryPathOf(*best).size() >= mountPoint.size())) {
        return best;
    }
    std::string volumePath = mountPoint.ends_with('/') ? mountPoint : mountPoint + '/';
    // A mount point too long for a record falls back to the tree's best, which may be nullptr.
    if (volumePath.size() > LOCAL_PATH_LIMIT) {
        return best;
    }
    return static_cast<LocalDirRecord*>(tree->insertRecord(
        std::make_unique<LocalDirRecord>(mountPoint, std::move(volumePath), LOCAL_DRIVE), root,
        true));
}

LocalDirRecord* childWithPath(platform::Container* tree, LocalDirRecord* parent,
                              std::string_view path) {
    for (platform::ContainerRecord* child = tree->firstChild(parent); child;
         child = tree->nextRecord(child)) {
        auto* dir = dynamic_cast<LocalDirRecord*>(child);
        if (dir && dir->kind() == LOCAL_DIRECTORY && dir->path() == path) {
            return dir;
        }
    }
    return nullptr;
}

} // namespace

LocalDirRecord* showLocalDirectory(platform::Container* tree, std::string_view path) {
    if (!tree || !path.starts_with('/')) {
        return nullptr;
    }
    // "/a/./b/../c/" normalises to "/a/c/", and the loop trims it to "/a/c".
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.ends_with('/')) {
        normal.pop_back();
    }
    LocalDirRecord* root = rootRecord(tree);
    if (!root || normal.size() > LOCAL_PATH_LIMIT) {
        return nullptr;
    }
    LocalDirRecord* current = volumeHolding(tree, root, normal);
    if (!current) {
        return nullptr;
    }
    tree->expandTree(root);
    // For the "/" volume the reached path starts empty, so each step's "/" + name builds "/a"
    // rather than "//a".
    std::string reached(directoryPathOf(*current));
    if (reached == "/") {
        reached.clear();
    }
    std::string_view rest = std::string_view(normal).substr(reached.size());
    // With volume "/home" and path "/home/a/b", rest is "/a/b": the first pass takes "a" and
    // reaches "/home/a", and the second takes "b" and reaches "/home/a/b".
    while (!rest.empty()) {
        rest.remove_prefix(1); // the "/" before the next name
        const std::size_t slash = rest.find('/');
        const std::string_view name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        reached += '/';
        reached += name;
        LocalDirRecord* next = childWithPath(tree, current, reached);
        if (!next) {
            next = static_cast<LocalDirRecord*>(tree->insertRecord(
                std::make_unique<LocalDirRecord>(name, reached, LOCAL_DIRECTORY), current, true));
        }
        // The parent is expanded at each level, so every record above the target ends up open.
        tree->expandTree(current);
        current = next;
    }
    return current;
}

bool goToLocalDirectory(MainWindowData* data, std::string_view path) {
    std::string absolute(path);
    if (!absolute.starts_with('/')) {
        // A relative path (typed into a host entry) is taken from the current
        // directory, as the process would take it.
        std::error_code error;
        absolute = (std::filesystem::current_path(error) / absolute).string();
    }
    struct stat info {};
    // stat follows links, so a link to a directory passes; a missing path or a plain file returns
    // false before the tree is touched.
    if (::stat(absolute.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    LocalDirRecord* record = showLocalDirectory(data->LocalTree, absolute);
    if (!record) {
        return false;
    }
    data->LocalTree->setSelected(record, true);
    // The selection is set first, so the refresh this posts finds the new directory selected.
    postToClient(UM_REFRESH, VIEW_LOCAL_FILES);
    return true;
}

std::string listedLocalDirectory(const MainWindowData* data) {
    // An empty LocalTitle means the tree's root, which lists the current directory.
    if (data->LocalTitle[0] != '\0') {
        return data->LocalTitle;
    }
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // An empty string when the current directory cannot be read.
    return error ? std::string() : current.string();
}

void openLocalDirectoryRow(MainWindowData* data) {
    // Only a directory row or the parent row gets past this check.
    const FileRecord* row = asDirectoryRow(data->LocalFiles->firstSelected());
    if (!row) {
        return;
    }
    if (row->isParentRow()) {
        goToLocalParent(data);
        return;
    }
    goToLocalDirectory(data, childPath(listedLocalDirectory(data), row->name));
}

void goToLocalParent(MainWindowData* data) {
    if (data->LocalTitle[0] == '\0') {
        return; // the tree's root lists the current directory: nothing is above it
    }
    // An empty parent ends the move, and nothing changes.
    if (const std::string parent = parentDirectory(data->LocalTitle); !parent.empty()) {
        goToLocalDirectory(data, parent);
    }
}
