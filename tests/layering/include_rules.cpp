/*
 * Checks a source tree's includes against folder tiers. readIncludes scans .h and .cpp files below
 * root for quoted includes whose first path part is a folder directly below root. unplacedFolders
 * finds source folders that no tier names. violations turns the includes into messages: it checks
 * the backend prefix first, skips includes within one folder, then compares the tiers of the two
 * top folders. Same-tier includes between sideways folders become graph edges, which findCircle
 * searches for a cycle once every include has been seen.
 */
#include "include_rules.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <tuple>

namespace fs = std::filesystem;

namespace layering {

namespace {

std::string topFolder(const std::string& path) {
    // For example "local/tree_walk.cpp" gives "local". A path with no '/' comes back whole, since
    // npos takes the rest.
    return path.substr(0, path.find('/'));
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool isSource(const fs::path& path) {
    const std::string extension = path.extension().string();
    return extension == ".h" || extension == ".cpp";
}

int tierOf(const Rules& rules, const std::string& folder) {
    // Returns the index of the first tier that names the folder, counted from the top, so a higher
    // index is lower in the layering. It returns -1 when no tier names the folder.
    for (std::size_t i = 0; i < rules.tiers.size(); ++i) {
        if (contains(rules.tiers[i], folder)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The first circle in the folder graph, as "a/ -> b/ -> a/", or empty.
std::string findCircle(const std::map<std::string, std::set<std::string>>& edges) {
    std::map<std::string, int> state; // 0 unseen, 1 on the path, 2 done
    std::vector<std::string> path;
    std::string circle;
    // Depth-first search. Meeting a target that is still on the path closes a circle, written from
    // that target's place in the path round to it again. For example, path hostdir, local, remote
    // with the edge remote -> hostdir gives "hostdir/ -> local/ -> remote/ -> hostdir/". Unseen
    // targets enter state as 0 through operator[].
    std::function<bool(const std::string&)> visit = [&](const std::string& node) {
        state[node] = 1;
        path.push_back(node);
        if (const auto it = edges.find(node); it != edges.end()) {
            for (const std::string& next : it->second) {
                if (state[next] == 1) {
                    auto start = std::find(path.begin(), path.end(), next);
                    for (auto p = start; p != path.end(); ++p) {
                        circle += *p + "/ -> ";
                    }
                    circle += next + "/";
                    return true;
                }
                if (state[next] == 0 && visit(next)) {
                    return true;
                }
            }
        }
        path.pop_back();
        state[node] = 2;
        return false;
    };
    // Start folders and their targets are both taken in sorted order, so the reported circle is
    // the same on every run.
    for (const auto& [node, targets] : edges) {
        if (state[node] == 0 && visit(node)) {
            return circle;
        }
    }
    return {};
}

} // namespace

Rules projectRules() {
    Rules rules;
    // The five features share one tier. ftp and platform share the bottom tier but are not listed
    // in sidewaysTiers, so an include between them is reported as sideways.
    rules.tiers = {{"app"},
                   {"ui"},
                   {"transfer", "remote", "hostdir", "local", "settings"},
                   {"shell"},
                   {"ftp", "platform"}};
    rules.sidewaysTiers = {"transfer", "remote", "hostdir", "local", "settings"};
    rules.backendPrefix = "platform/qt/";
    rules.backendUsers = {"app/main.cpp"};
    rules.ignored = {"tests", "bench", "fuzz", "resources", "scripts", "build"};
    return rules;
}

std::vector<Include> readIncludes(const fs::path& root, const Rules& rules) {
    // Matches a quoted include, with blanks allowed around '#', and captures the whole path and
    // its first part. Angle-bracket includes and paths without '/' do not match.
    static const std::regex includeLine(R"re(^\s*#\s*include\s+"(([A-Za-z0-9_]+)/[^"]*)")re");
    std::vector<Include> includes;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || !isSource(entry.path())) {
            continue;
        }
        const std::string file = fs::relative(entry.path(), root).generic_string();
        const std::string top = topFolder(file);
        // Files at the root itself, ignored folders, and folders starting with "build" or "." are
        // skipped.
        if (file.find('/') == std::string::npos || contains(rules.ignored, top) ||
            top.starts_with("build") || top.starts_with(".")) {
            continue;
        }
        std::ifstream in(entry.path());
        std::string text;
        for (int number = 1; std::getline(in, text); ++number) {
            std::smatch match;
            // The include counts only when its first part is a folder below root, so a path such
            // as "gtest/gtest.h" is dropped. Line numbers start at 1.
            if (std::regex_search(text, match, includeLine) &&
                fs::is_directory(root / match[2].str())) {
                includes.push_back({file, number, match[1].str()});
            }
        }
    }
    // Sorted by file then line, because directory iteration order is unspecified, so the messages
    // come out in a stable order.
    std::sort(includes.begin(), includes.end(), [](const Include& a, const Include& b) {
        return std::tie(a.file, a.line) < std::tie(b.file, b.line);
    });
    return includes;
}

std::vector<std::string> unplacedFolders(const fs::path& root, const Rules& rules) {
    std::vector<std::string> unplaced;
    for (const auto& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        // Only direct subfolders are examined. Hidden, build*, ignored and tiered folders are
        // skipped, and a folder is reported only if a .h or .cpp file lies anywhere below it.
        if (!entry.is_directory() || name.starts_with(".") || name.starts_with("build") ||
            contains(rules.ignored, name) || tierOf(rules, name) >= 0) {
            continue;
        }
        const bool holdsSources = std::any_of(
            fs::recursive_directory_iterator(entry.path()), fs::recursive_directory_iterator(),
            [](const fs::directory_entry& e) { return isSource(e.path()); });
        if (holdsSources) {
            unplaced.push_back(name + "/");
        }
    }
    std::sort(unplaced.begin(), unplaced.end());
    return unplaced;
}

std::vector<std::string> violations(const std::vector<Include>& includes, const Rules& rules) {
    std::vector<std::string> found;
    std::map<std::string, std::set<std::string>> featureEdges;
    for (const Include& include : includes) {
        const std::string from = topFolder(include.file);
        const std::string to = topFolder(include.target);
        const std::string where = include.file + ":" + std::to_string(include.line) + ": ";
        // The backend check comes before the same-folder skip, so it applies inside platform too.
        // Only files under the prefix itself and the listed users are exempt.
        if (include.target.starts_with(rules.backendPrefix) &&
            !include.file.starts_with(rules.backendPrefix) &&
            !contains(rules.backendUsers, include.file)) {
            found.push_back(where + "includes the Qt backend " + include.target);
        }
        if (from == to) {
            continue;
        }
        const int fromTier = tierOf(rules, from);
        const int toTier = tierOf(rules, to);
        // A folder in no tier is reported once per include, not once per folder.
        if (fromTier < 0 || toTier < 0) {
            found.push_back(where + from + "/ -> " + to + "/: a folder in no tier");
        } else if (toTier < fromTier) {
            found.push_back(where + from + "/ -> " + to + "/ runs upwards");
        } else if (toTier == fromTier) {
            if (contains(rules.sidewaysTiers, from)) {
                featureEdges[from].insert(to);
            } else {
                found.push_back(where + from + "/ -> " + to + "/ runs sideways");
            }
        }
    }
    if (const std::string circle = findCircle(featureEdges); !circle.empty()) {
        found.push_back("a circle between features: " + circle);
    }
    return found;
}

} // namespace layering
