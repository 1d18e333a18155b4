#pragma once
// Deleting remote directory trees: first a walk that counts what goes (for
// the question the user answers), then the files, then the directories,
// deepest first. Links are deleted as the links they are: a delete never
// walks through one into what it points at.

#include "remote/batch/remote_walk.h"

#include <optional>
#include <string>
#include <vector>

struct RemoteTree {
    std::vector<std::string> files;       // absolute paths, links among them
    std::vector<std::string> directories; // absolute paths, parents before children
    std::vector<BatchFailure> unread;     // directories that could not be read
};

// Reads the trees of the entries picked in the absolute directory root (a
// picked directory is one of the tree's directories, a picked file one of
// its files).
RemoteTree readRemoteTree(const RemoteWalkSettings& settings, const std::string& root,
                          const std::vector<BatchEntry>& entries);

// Deletes the tree: every file, then every directory, children before their
// parents. Stops at the first refusal, which it returns (its path absolute);
// nothing when everything went. onStep hears of each path before it goes.
std::optional<BatchFailure> deleteRemoteTree(const RemoteWalkSettings& settings,
                                             const RemoteTree& tree,
                                             const std::function<void(const std::string&)>& onStep);
