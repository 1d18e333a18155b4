/*
 * Replaces files by writing each one to a mkstemp temporary beside it, syncing and closing it, and
 * then renaming it over the target. The batch form writes every temporary before the first rename,
 * so a failed write leaves all targets untouched. Directory creation walks the parent path one
 * prefix at a time.
 */
#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            // A write interrupted by a signal is retried. After a short write, the rest stays in
            // content for the next pass.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates and fills a temporary file beside `path`; returns its name or "" on failure.
std::string writeTemporary(const std::string& path, std::string_view content) {
    // The temporary is created in the same directory as path, so the later rename stays within one
    // file system.
    std::string name = path + ".XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return {};
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    // fsync runs before close so the data is on disk before the rename makes it visible. A failed
    // close also counts as a failure.
    const bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !ok) {
        ::unlink(name.c_str());
        return {};
    }
    return name;
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view content) {
    return writeFilesAtomically({{path, std::string(content)}});
}

bool writeFilesAtomically(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<std::string> temporaries;
    for (const auto& [path, content] : files) {
        std::string temporary = writeTemporary(path, content);
        if (temporary.empty()) {
            for (const std::string& t : temporaries) {
                ::unlink(t.c_str());
            }
            return false;
        }
        temporaries.push_back(std::move(temporary));
    }
    bool ok = true;
    // Renaming starts only once every temporary exists. A failed rename removes its temporary and
    // the loop goes on, so renames already done stay done and the result is false.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (::rename(temporaries[i].c_str(), files[i].first.c_str()) != 0) {
            ::unlink(temporaries[i].c_str());
            ok = false;
        }
    }
    return ok;
}

void makePrivateParentDirectories(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    // When there is no slash, or only the leading one, there is no parent directory to create.
    if (slash == std::string::npos || slash == 0) {
        return;
    }
    const std::string dir = path.substr(0, slash);
    // Tries each prefix that ends before a slash, then the whole directory: for /a/b/c.txt it
    // makes /a, then /a/b. A mkdir on a directory that already exists simply fails, and that
    // directory keeps its mode.
    for (std::size_t pos = 1; pos <= dir.size(); ++pos) {
        if (pos == dir.size() || dir[pos] == '/') {
            ::mkdir(dir.substr(0, pos).c_str(), 0700);
        }
    }
}

} // namespace platform
