/*
 * Brings a LocalTree record's subdirectory children in line with the disk. The children are copied
 * on the window thread, the directory is read on the worker, vanished children are removed, and
 * new subdirectories are walked into a RecordBatch. Opened records queue in g_expanded, and a
 * worker started when the queue was empty takes them one per window-thread trip until it empties
 * or the program closes. Records cross threads only as RecordRefs, resolved again on the window
 * thread at each use.
 */
#include "local/tree_sync.h"

#include "local/local_strings.h"
#include "local/records.h"
#include "local/tree_walk.h"
#include "platform/window_system.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The path is copied on the window thread, so the worker can check the disk without touching the
// record.
struct KnownChild {
    platform::RecordRef record;
    std::string path;
};

// The subdirectories the start-up scan would take: not hidden, not a link, on
// the directory's own device, with a path that fits a record and that /I keeps.
std::set<std::string> readSubdirectories(const std::string& path) {
    std::set<std::string> names;
    // An empty path stands for the root file system.
    DIR* dir = ::opendir(path.empty() ? "/" : path.c_str());
    if (!dir) {
        return names;
    }
    const int dirFd = ::dirfd(dir);
    struct stat own {};
    // If the directory's own stat fails, the device check is skipped rather than dropping every
    // child.
    const bool knownDevice = ::fstat(dirFd, &own) == 0;
    const std::string prefix = path.ends_with('/') ? path : path + '/';
    while (const dirent* entry = ::readdir(dir)) {
        // DT_UNKNOWN falls through to fstatat below, which tells the type; the leading-dot test
        // also drops "." and "..".
        if (entry->d_name[0] == '.' || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)) {
            continue;
        }
        struct stat info {};
        // Not following links makes a link fail S_ISDIR; a different st_dev marks another mount.
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode) || (knownDevice && info.st_dev != own.st_dev)) {
            continue;
        }
        const std::string child = prefix + entry->d_name;
        // The same length and /I limits as the start-up scan apply.
        if (child.size() <= LOCAL_PATH_LIMIT &&
            includePathKeeps(processValues().IncludePath, child)) {
            names.insert(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

bool isDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Records the user opened, waiting to be read again. Window thread.
std::deque<platform::RecordRef> g_expanded;

void refreshExpanded(MainWindowData* data) {
    WorkerScope scope(data, STATUS_LOCAL, STR_LOCAL_SCAN);
    for (;;) {
        std::optional<std::pair<platform::RecordRef, std::string>> next;
        platform::onWindowThread([&] {
            // Queued records that have left the tree are skipped here, so one trip yields a live
            // record or an empty queue.
            while (!next && !g_expanded.empty()) {
                const platform::RecordRef ref = g_expanded.front();
                g_expanded.pop_front();
                if (const auto* dir =
                        dynamic_cast<const LocalDirRecord*>(data->LocalTree->resolve(ref))) {
                    next.emplace(ref, dir->path());
                }
            }
        });
        // Returning on an empty queue means the next opened directory finds it empty and starts a
        // fresh worker.
        if (!next || data->Closing.load() != 0) {
            return;
        }
        refreshTreeChildren(data, next->first, next->second);
    }
}

} // namespace

void refreshTreeChildren(MainWindowData* data, platform::RecordRef record,
                         const std::string& path) {
    platform::Container* tree = data->LocalTree;
    std::vector<KnownChild> known;
    bool present = false;
    platform::onWindowThread([&] {
        platform::ContainerRecord* parent = tree->resolve(record);
        present = parent != nullptr;
        if (!present) {
            return;
        }
        for (platform::ContainerRecord* child : parent->childRecords()) {
            if (const auto* dir = dynamic_cast<const LocalDirRecord*>(child);
                dir && dir->kind() == LOCAL_DIRECTORY) {
                known.push_back({child, dir->path()});
            }
        }
    });
    if (!present) {
        return;
    }
    std::set<std::string> found = readSubdirectories(path);
    // A volume's path already ends with "/": "/mnt/usb/" stays, "/home" becomes "/home/".
    const std::string prefix = path.ends_with('/') ? path : path + '/';
    std::vector<platform::RecordRef> gone;
    for (const KnownChild& child : known) {
        // A child the tree holds for another reason (reached through a link,
        // hidden) stays while its directory is there.
        if (child.path.starts_with(prefix)) {
            // What remains in found is only new names: for "/home/", child "/home/a" erases "a".
            found.erase(child.path.substr(prefix.size()));
        }
        // stat follows links, so a child reached through a link stays while its target is a
        // directory.
        if (!isDirectory(child.path)) {
            gone.push_back(child.record);
        }
    }
    if (!gone.empty()) {
        platform::onWindowThread([&] {
            for (const platform::RecordRef& ref : gone) {
                // Resolved again, since the record may have gone after the first trip.
                if (platform::ContainerRecord* child = tree->resolve(ref)) {
                    tree->removeRecord(child);
                }
            }
        });
    }
    if (!found.empty()) {
        RecordBatch batch(tree);
        for (const std::string& name : found) {
            const std::string childPath = prefix + name;
            const platform::RecordRef added = batch.add(
                std::make_unique<LocalDirRecord>(name, childPath, LOCAL_DIRECTORY), record);
            // A new directory's subtree is queued right after its record, so every parent is
            // queued before its children.
            walkDirectoryTree(childPath, added, batch, processValues().IncludePath, &data->Closing);
        }
        batch.flush();
    }
    if (!gone.empty() || !found.empty()) {
        // The batch hands records over without redrawing, so the tree is redrawn once after all
        // changes.
        tree->invalidate();
    }
}

void refreshExpandedDirectory(MainWindowData* data, platform::ContainerRecord* record) {
    const auto* dir = dynamic_cast<const LocalDirRecord*>(record);
    if (!dir || dir->kind() == LOCAL_ROOT) {
        return;
    }
    // Opening A, B and C before the worker's first trip queues all three for that one worker.
    const bool idle = g_expanded.empty();
    g_expanded.push_back(record);
    if (idle) {
        startWorker(refreshExpanded, data);
    }
}
