/*
 * Walks each picked local entry depth first, handing directories, regular files, left-out entries
 * and failures to a TreeVisitor. Pending subdirectories sit on a stack pushed in reverse, so they
 * come out in sorted name order. A set of device and inode pairs spans the whole run, so no
 * directory is read twice, even when two picked entries reach it.
 */
#include "remote/batch/local_walk.h"

#include "remote/listing_parser.h"
#include "remote/transfer_selection.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <set>
#include <utility>

namespace {

struct PendingDirectory {
    std::string relativePath;
    std::string path;
    std::string boundary; // the real path of the picked directory it lies in
    int depth = 0;
};

// The canonical path with every link resolved, or an empty string when realpath fails.
std::string realPathOf(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Names are sorted so the walk's order does not depend on readdir's order; readable tells a
// directory that could not be opened from an empty one.
std::vector<std::string> namesIn(const std::string& path, bool& readable) {
    std::vector<std::string> names;
    std::unique_ptr<DIR, DirCloser> dir(::opendir(path.c_str()));
    readable = dir != nullptr;
    if (!dir) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class LocalTreeWalk {
  public:
    LocalTreeWalk(TreeVisitor& visitor, const std::function<bool()>& cancelled)
        : m_visitor(visitor), m_cancelled(cancelled) {}

    void run(const std::string& root, const std::vector<BatchEntry>& entries) {
        for (const BatchEntry& entry : entries) {
            if (cancelled()) {
                return;
            }
            // What the user picked is taken as the user sees it, a link too.
            const std::string path = localFilePath(root, entry.name);
            struct stat info {};
            // The name check comes before stat, so a name the server cannot take fails even when
            // the file exists.
            if (!isAcceptableRemoteName(entry.name)) {
                m_visitor.failed({entry.name, FTP_ERR_NOT_SENT, {}});
            } else if (::stat(path.c_str(), &info) != 0) {
                m_visitor.failed({entry.name, FTP_ERR_LOCAL_FILE, {}});
            } else if (S_ISDIR(info.st_mode)) {
                // A picked directory is resolved once here; every link found below it must resolve
                // inside this real path.
                walkTree({entry.name, path, realPathOf(path), 1});
            } else if (S_ISREG(info.st_mode)) {
                m_visitor.file(foundFile(entry.name, path, info));
            } else {
                m_visitor.leftOut(entry.name);
            }
        }
    }

  private:
    // An empty function means no cancel.
    bool cancelled() const { return m_cancelled && m_cancelled(); }

    static FoundFile foundFile(const std::string& relative, const std::string& path,
                               const struct stat& info) {
        return {relative, path, static_cast<std::uint64_t>(info.st_size),
                static_cast<std::int64_t>(info.st_mtim.tv_sec)};
    }

    void walkTree(PendingDirectory top) {
        std::vector<PendingDirectory> pending;
        pending.push_back(std::move(top));
        // Cancel is checked between directories only, so a directory already begun is handed on
        // whole.
        while (!pending.empty() && !cancelled()) {
            const PendingDirectory directory = std::move(pending.back());
            pending.pop_back();
            std::vector<PendingDirectory> children = walkDirectory(directory);
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                pending.push_back(std::move(*child));
            }
        }
    }

    // Hands on the directory and its files; its subdirectories come back.
    std::vector<PendingDirectory> walkDirectory(const PendingDirectory& directory) {
        std::vector<PendingDirectory> children;
        const std::string shownPath = directory.relativePath + "/";
        struct stat info {};
        // stat follows a link, so the device and inode are those of the real directory; a second
        // path to it, or a tree deeper than TreeDepthLimit, is left out instead of read.
        if (directory.depth > TreeDepthLimit || ::stat(directory.path.c_str(), &info) != 0 ||
            !m_walked.insert({info.st_dev, info.st_ino}).second) {
            m_visitor.leftOut(shownPath);
            return children;
        }
        bool readable = false;
        const std::vector<std::string> names = namesIn(directory.path, readable);
        if (!readable) {
            m_visitor.failed({shownPath, FTP_ERR_LOCAL_FILE, {}});
            return children;
        }
        // When the visitor answers false, none of this directory's files or subdirectories are
        // handed on.
        if (!m_visitor.directory(directory.relativePath, directory.path)) {
            return children;
        }
        for (const std::string& name : names) {
            const std::string relative = directory.relativePath + "/" + name;
            const std::string path = directory.path + "/" + name;
            if (!isAcceptableRemoteName(name)) {
                m_visitor.failed({relative, FTP_ERR_NOT_SENT, {}});
                continue;
            }
            // lstat first, so a link is judged by where it leads before it is followed; the stat
            // below then replaces info with the target's.
            if (::lstat(path.c_str(), &info) != 0) {
                m_visitor.failed({relative, FTP_ERR_LOCAL_FILE, {}});
                continue;
            }
            if (S_ISLNK(info.st_mode) && (!isSameOrBelow(realPathOf(path), directory.boundary) ||
                                          ::stat(path.c_str(), &info) != 0)) {
                m_visitor.leftOut(relative); // it leads out of the picked directory
                continue;
            }
            if (S_ISDIR(info.st_mode)) {
                children.push_back({relative, path, directory.boundary, directory.depth + 1});
            } else if (S_ISREG(info.st_mode)) {
                m_visitor.file(foundFile(relative, path, info));
            } else {
                m_visitor.leftOut(relative);
            }
        }
        return children;
    }

    TreeVisitor& m_visitor;
    // A reference: the function given to walkLocalTrees must outlive the walk.
    const std::function<bool()>& m_cancelled;
    std::set<std::pair<dev_t, ino_t>> m_walked;
};

} // namespace

void walkLocalTrees(const std::string& root, const std::vector<BatchEntry>& entries,
                    TreeVisitor& visitor, const std::function<bool()>& cancelled) {
    LocalTreeWalk(visitor, cancelled).run(root, entries);
}
