#pragma once
// The include rules between the top-level source folders, and a reader that
// checks a source tree against them.
//
// The folders stand in tiers, from the top down: app/, ui/, the features, shell/,
// and at the bottom ftp/ and platform/. A file may include its own folder and
// any folder of a lower tier. The features may include each other as long as no
// circle forms. ftp/ and platform/ include nothing of each other (ftp/ is the
// FTP protocol library and knows nothing of the program), and the Qt backend
// (platform/qt/) is included only by the entry point.

#include <filesystem>
#include <string>
#include <vector>

namespace layering {

// One #include "folder/..." of a source file.
struct Include {
    std::string file; // path below the root, e.g. "local/tree_walk.cpp"
    int line = 0;
    std::string target; // the included path, e.g. "shell/worker.h"
};

struct Rules {
    std::vector<std::vector<std::string>> tiers; // from the top down
    std::vector<std::string> sidewaysTiers;      // folders of these tiers may include each other
    std::string backendPrefix;                   // e.g. "platform/qt/"
    std::vector<std::string> backendUsers;       // files allowed to include the backend
    std::vector<std::string> ignored;            // folders not checked (tests, benchmarks ...)
};

// The rules of this project.
Rules projectRules();

// Every #include "top/..." of the .h and .cpp files below root whose "top" is a
// folder directly below root.
std::vector<Include> readIncludes(const std::filesystem::path& root, const Rules& rules);

// The folders directly below root that hold sources but stand in no tier.
std::vector<std::string> unplacedFolders(const std::filesystem::path& root, const Rules& rules);

// One line per broken rule: an include that runs upwards or sideways, a circle
// between features, a backend include from elsewhere. Empty when all is well.
std::vector<std::string> violations(const std::vector<Include>& includes, const Rules& rules);

} // namespace layering
