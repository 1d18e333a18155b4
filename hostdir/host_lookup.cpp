/*
 * Looks up entries in the host tree and the local directory tree. Each search walks the container
 * depth first, starting from the children of a start record (the tree's top level when it is
 * nullptr). It returns the first match in that order, so the start record itself is never tested.
 */
#include "hostdir/host_lookup.h"

#include "platform/window_system.h"

// An entry matches by a non-zero id or, when both strings are given, by host name and remote
// directory together; id 0 turns the id test off.
HostRecord* findHostRecord(platform::Container* tree, HostRecord* start, std::uint32_t id,
                           std::optional<std::string_view> hostName,
                           std::optional<std::string_view> remoteDir) {
    if (!tree) {
        return nullptr;
    }
    const bool byStrings = hostName.has_value() && remoteDir.has_value();
    for (platform::ContainerRecord* record = tree->firstChild(start); record;
         record = tree->nextRecord(record)) {
        HostRecord* entry = asHostRecord(record);
        if (!entry) {
            continue;
        }
        if (id != 0 && entry->id == id) {
            return entry;
        }
        if (byStrings && entry->hostName == *hostName && entry->remoteDir == *remoteDir) {
            return entry;
        }
        if (tree->firstChild(entry)) {
            if (HostRecord* hit = findHostRecord(tree, entry, id, hostName, remoteDir)) {
                return hit;
            }
        }
    }
    return nullptr;
}

// Returns the entry itself when it is not a host, and nullptr when the climb leaves the host
// records or runs past the top.
HostRecord* enclosingGroup(HostRecord* entry) {
    while (entry && entry->kind == HOST_ENTRY) {
        entry = asHostRecord(entry->parentRecord());
    }
    return entry;
}

HostRecord* selectedHostRecord(platform::Container* tree) {
    return tree ? asHostRecord(tree->firstSelected()) : nullptr;
}

// The copy is taken on the window thread, so the caller holds fields of its own rather than a
// pointer into the tree. It stays empty when no host record is selected.
std::optional<HostFields> selectedHostFields(platform::Container* tree) {
    std::optional<HostFields> copy;
    platform::onWindowThread([&] {
        if (const HostRecord* entry = selectedHostRecord(tree)) {
            copy = entry->fields();
        }
    });
    return copy;
}

LocalDirRecord* findLocalDirRecord(platform::Container* tree, LocalDirRecord* start,
                                   std::string_view path) {
    if (!tree) {
        return nullptr;
    }
    for (platform::ContainerRecord* record = tree->firstChild(start); record;
         record = tree->nextRecord(record)) {
        auto* dir = dynamic_cast<LocalDirRecord*>(record);
        if (!dir) {
            continue;
        }
        // Only drives and directories match, by exact path text.
        if ((dir->kind() == LOCAL_DRIVE || dir->kind() == LOCAL_DIRECTORY) && dir->path() == path) {
            return dir;
        }
        if (tree->firstChild(dir)) {
            if (LocalDirRecord* hit = findLocalDirRecord(tree, dir, path)) {
                // As the recursion unwinds, each record holding the hit is expanded, so the way
                // down to it is opened.
                tree->expandTree(dir);
                return hit;
            }
        }
    }
    return nullptr;
}
