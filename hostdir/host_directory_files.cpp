#include "hostdir/host_directory_files.h"

#include "hostdir/host_lookup.h"
#include "platform/atomic_file.h"
#include "platform/window_system.h"
#include "shell/open_nodes.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace {

// Entries inserted per trip to the window thread: short enough to keep the
// window responsive, long enough that a large directory needs few trips.
constexpr std::size_t InsertStep = 64;

constexpr char DefaultGroupFile[] = "hosts/QORFTPG.ASC";
constexpr char DefaultHostFile[] = "hosts/QORFTPP.ASC";

// Renaming over a directory fails, and it would fail after the other file of the
// pair was already replaced; so such a name stops the save before anything is written.
bool replaceable(const char* path) {
    struct stat info {};
    return ::lstat(path, &info) != 0 || !S_ISDIR(info.st_mode);
}

// A file that cannot be read counts as empty.
std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Entry ids only serve the load, to find each line's parent: entries that no
// longer need theirs drop them, so that later lines cannot find them by id.
void forgetEntryIds(platform::Container* tree) {
    platform::onWindowThread([&] {
        std::function<void(platform::ContainerRecord*)> forget =
            [&](platform::ContainerRecord* parent) {
                for (platform::ContainerRecord* record = tree->firstChild(parent); record;
                     record = tree->nextRecord(record)) {
                    if (HostRecord* entry = asHostRecord(record)) {
                        entry->id = 0;
                    }
                    forget(record);
                }
            };
        forget(nullptr);
    });
}

std::string moduleFile(const char* name) {
    const platform::ResourceModule* module = processValues().ResourceModule;
    if (!module) {
        return {};
    }
    return module->dataFile(name).value_or(std::string());
}

} // namespace

void insertHostEntries(platform::Container* tree, std::vector<HostFileEntry> entries) {
    if (!tree) {
        return;
    }
    for (std::size_t first = 0; first < entries.size(); first += InsertStep) {
        const std::size_t last = std::min(entries.size(), first + InsertStep);
        const bool running = platform::onWindowThread([&] {
            for (std::size_t i = first; i < last; ++i) {
                HostFileEntry& entry = entries[i];
                auto record = std::make_unique<HostRecord>();
                static_cast<HostFields&>(*record) = std::move(entry.fields);
                record->id = entry.id;
                const bool topGroup = record->kind == HOST_TOP_GROUP;
                record->setReadOnly(topGroup);
                // The parent is looked up anew for every line: the user may have
                // changed the tree since the last step.
                HostRecord* parent = findHostRecord(tree, nullptr, entry.parentId);
                tree->insertRecord(std::move(record), parent, topGroup);
            }
        });
        if (!running) {
            return; // the window is gone
        }
    }
}

void loadHostDirectory(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_LOADING_HOST_DIRECTORY);
    scope.begin("");
    platform::Container* tree = data->HostTree;
    if (tree) {
        tree->removeAll();
    }

    std::vector<HostFileEntry> groups = readGroupFile(readFile(GroupFileName));
    std::vector<HostFileEntry> hosts = readHostFile(readFile(HostFileName));
    placeGroupsInGroups(groups, hosts);
    // No command makes a top-level group, so without one nothing could ever be
    // created: the groups that ship with the program come first then (at a first
    // start too), and whatever the files hold follows them.
    if (tree && !holdsTopLevelGroup(groups)) {
        insertHostEntries(tree, readGroupFile(moduleFile(DefaultGroupFile)));
        insertHostEntries(tree, readHostFile(moduleFile(DefaultHostFile)));
        forgetEntryIds(tree);
    }
    // All groups first: a group's parent is an earlier group line, while a host's
    // parent is any group or an earlier host line.
    insertHostEntries(tree, std::move(groups));
    insertHostEntries(tree, std::move(hosts));

    if (tree) {
        tree->invalidate();
        platform::onWindowThread([&] { reopenHostTree(data); });
    }
    scope.succeed();
}

void reopenHostTree(MainWindowData* data) {
    platform::Container* tree = data->HostTree;
    if (restoreOpenNodes(data->Profile, HostTreeOpenKey, tree, namePathKey)) {
        return;
    }
    // The first start: the way to the first host is open, and the host selected.
    std::function<HostRecord*(platform::ContainerRecord*)> firstHost =
        [&](platform::ContainerRecord* parent) -> HostRecord* {
        for (platform::ContainerRecord* child = tree->firstChild(parent); child;
             child = tree->nextRecord(child)) {
            if (HostRecord* entry = asHostRecord(child); entry && entry->kind == HOST_ENTRY) {
                return entry;
            }
            if (HostRecord* inside = firstHost(child)) {
                return inside;
            }
        }
        return nullptr;
    };
    if (HostRecord* host = firstHost(nullptr)) {
        for (platform::ContainerRecord* above = host->parentRecord(); above;
             above = above->parentRecord()) {
            tree->expandTree(above);
        }
        tree->setSelected(host, true);
    }
}

bool saveHostDirectory(MainWindowData* data) {
    if (!data || !data->HostTree) {
        return false;
    }
    if (!replaceable(GroupFileName) || !replaceable(HostFileName)) {
        return false;
    }
    const HostFileTexts files = hostFileTexts(data->HostTree, data->KeepGroups.load() != 0);
    return platform::writeFilesAtomically(
        {{GroupFileName, files.groups}, {HostFileName, files.hosts}});
}
