/*
 * Saves and restores which tree branches are expanded, as newline-separated record keys under a
 * profile name. Saving and restoring both walk the whole tree through forEachRecord, and only
 * records with children are written or reopened. namePathKey builds a key from the record names,
 * top down, joined by carriage returns.
 */
#include "shell/open_nodes.h"

#include "shell/process_values.h"

#include <set>
#include <sstream>

namespace {

// Visits each child of parent, then that child's whole subtree, before moving on to the next
// sibling.
void forEachRecord(const platform::Container* tree, platform::ContainerRecord* parent,
                   const std::function<void(platform::ContainerRecord*)>& visit) {
    for (platform::ContainerRecord* child = tree->firstChild(parent); child;
         child = tree->nextRecord(child)) {
        visit(child);
        forEachRecord(tree, child, visit);
    }
}

} // namespace

void saveOpenNodes(platform::Profile* profile, const std::string& name,
                   const platform::Container* tree, const RecordKey& key) {
    if (!profile || !tree) {
        return;
    }
    std::string keys;
    forEachRecord(tree, nullptr, [&](platform::ContainerRecord* record) {
        // An expanded record without children is skipped, so empty branches are not saved.
        if (record->isExpanded() && !record->childRecords().empty()) {
            keys += key(record);
            keys += '\n';
        }
    });
    profile->writeString(AppName, name, keys);
}

bool restoreOpenNodes(const platform::Profile* profile, const std::string& name,
                      platform::Container* tree, const RecordKey& key) {
    const std::optional<std::string> saved =
        profile ? profile->queryString(AppName, name) : std::nullopt;
    if (!saved || !tree) {
        return false;
    }
    std::set<std::string> open;
    std::istringstream lines(*saved);
    for (std::string line; std::getline(lines, line);) {
        open.insert(line);
    }
    forEachRecord(tree, nullptr, [&](platform::ContainerRecord* record) {
        // A record whose key was saved but which now has no children stays closed.
        if (!record->childRecords().empty() && open.count(key(record)) != 0) {
            tree->setExpanded(record, true);
        }
    });
    return true;
}

std::string namePathKey(const platform::ContainerRecord* record) {
    std::string key;
    for (const platform::ContainerRecord* at = record; at; at = at->parentRecord()) {
        // Each step puts a parent's name in front, so the records a, b, c, from the top down, give
        // "a\rb\rc".
        key.insert(0, std::string(at->text()) + (key.empty() ? "" : "\r"));
    }
    return key;
}
