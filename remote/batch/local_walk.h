#pragma once
// The walk of local directory trees, for uploads: each directory read once
// and handed to a visitor with its files, parents before their children.
//
// Symbolic links are followed only while they stay inside the picked
// directory (a link picked itself is the user's choice), and never into a
// directory the walk has been in; sockets, pipes and devices are left out.
// A name that could not go to a server as it is (a control character) fails.

#include "remote/batch/tree_visitor.h"

#include <functional>
#include <string>
#include <vector>

// Walks the entries picked in the local directory root: a file is handed on
// as it is, a directory with its whole tree. Stops early once cancelled()
// says so (may be empty).
void walkLocalTrees(const std::string& root, const std::vector<BatchEntry>& entries,
                    TreeVisitor& visitor, const std::function<bool()>& cancelled);
