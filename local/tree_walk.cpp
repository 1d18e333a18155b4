#include "local/tree_walk.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a directory lives: its mount (mount id where the kernel tells it, so that a
// bind mount of the same device counts as another mount) and its device.
struct MountIdentity {
    bool hasMountId = false;
    std::uint64_t mountId = 0;
    std::uint32_t devMajor = 0;
    std::uint32_t devMinor = 0;

    bool sameMount(const MountIdentity& other) const {
        if (hasMountId && other.hasMountId) {
            return mountId == other.mountId;
        }
        return devMajor == other.devMajor && devMinor == other.devMinor;
    }
};

// Looks at an entry without following a link and without triggering an automount
// (an automount point looks like another mount and is left alone).
bool identify(int dirFd, const char* name, int flags, MountIdentity& identity, bool& isDirectory) {
    struct statx info {};
    if (::statx(dirFd, name, flags | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                STATX_TYPE | STATX_MNT_ID, &info) != 0) {
        return false;
    }
    isDirectory = S_ISDIR(info.stx_mode);
    identity.hasMountId = (info.stx_mask & STATX_MNT_ID) != 0;
    identity.mountId = info.stx_mnt_id;
    identity.devMajor = info.stx_dev_major;
    identity.devMinor = info.stx_dev_minor;
    return true;
}

// Directory entries are read in large blocks straight from the kernel, into one
// buffer per level of the walk, so a directory costs an open, its reads and a close.
constexpr std::size_t EntryBufferSize = 32 * 1024;

class TreeWalk {
  public:
    TreeWalk(RecordBatch& batch, std::string_view includePath,
             const std::atomic<std::uint32_t>* stop)
        : m_batch(batch), m_includePath(includePath), m_stop(stop) {
        // The records the walk is in may be removed on the window thread at any time
        // (the user deletes a directory): each hand-over looks whether they are
        // still there, so the walk leaves a subtree nobody will see.
        m_batch.setAfterFlush([this] { noteRemovedAncestors(); });
    }
    ~TreeWalk() { m_batch.setAfterFlush(nullptr); }
    TreeWalk(const TreeWalk&) = delete;
    TreeWalk& operator=(const TreeWalk&) = delete;

    void run(std::string_view start, platform::RecordRef parent) {
        m_path.assign(start);
        const std::string opened = m_path.empty() ? std::string("/") : m_path;
        const int fd = ::open(opened.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        bool isDirectory = false;
        if (identify(fd, "", AT_EMPTY_PATH, m_volume, isDirectory)) {
            m_ancestors.assign(1, parent);
            descend(fd, 0);
            m_ancestors.clear();
        }
        ::close(fd);
    }

  private:
    static constexpr std::size_t Nowhere = static_cast<std::size_t>(-1);

    // Window thread, right after a hand-over: every ancestor has been handed over
    // by then, so one that the container no longer holds was removed.
    void noteRemovedAncestors() {
        const platform::Container* tree = m_batch.container();
        for (std::size_t depth = 0; depth < m_ancestors.size() && depth < m_removedDepth; ++depth) {
            if (!tree->resolve(m_ancestors[depth])) {
                m_removedDepth = depth;
            }
        }
    }

    // True when the walk is to leave the directory whose record stands at this depth:
    // the program is closing, or that record or one above it has left the tree.
    bool leaving(std::size_t depth) const {
        return (m_stop && m_stop->load(std::memory_order_relaxed) != 0) || m_removedDepth <= depth;
    }

    // m_path is the directory's path while it runs and m_ancestors.back() its record;
    // fd stays open until the caller closes it.
    void descend(int fd, std::size_t depth) {
        if (m_buffers.size() <= depth) {
            m_buffers.resize(depth + 1);
        }
        if (!m_buffers[depth]) {
            m_buffers[depth] = std::make_unique<char[]>(EntryBufferSize);
        }
        char* buffer = m_buffers[depth].get();
        while (!leaving(depth)) {
            const ssize_t length = ::getdents64(fd, buffer, EntryBufferSize);
            if (length <= 0) {
                return;
            }
            for (ssize_t offset = 0; offset < length && !leaving(depth);) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + offset);
                offset += entry->d_reclen;
                // Also leaves out "." and "..".
                if (entry->d_name[0] == '.' ||
                    (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)) {
                    continue;
                }
                const std::size_t nameLength = std::strlen(entry->d_name);
                if (m_path.size() + 1 + nameLength > LOCAL_PATH_LIMIT) {
                    continue;
                }
                const std::size_t base = m_path.size();
                m_path += '/';
                m_path.append(entry->d_name, nameLength);
                if (includePathKeeps(m_includePath, m_path)) {
                    visit(fd, entry->d_name, depth);
                }
                m_path.resize(base);
            }
        }
    }

    void visit(int dirFd, const char* name, std::size_t depth) {
        MountIdentity identity;
        bool isDirectory = false;
        if (!identify(dirFd, name, 0, identity, isDirectory) || !isDirectory ||
            !identity.sameMount(m_volume)) {
            return;
        }
        // O_NOFOLLOW: a directory swapped for a link since the look is not entered.
        const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && (errno == ELOOP || errno == ENOTDIR || errno == ENOENT)) {
            return;
        }
        const platform::RecordRef record = m_batch.add(
            std::make_unique<LocalDirRecord>(name, m_path, LOCAL_DIRECTORY), m_ancestors[depth]);
        if (fd >= 0) {
            m_ancestors.push_back(record);
            descend(fd, depth + 1);
            m_ancestors.pop_back();
            if (m_removedDepth == depth + 1) {
                m_removedDepth = Nowhere; // left it; the directory at depth is still there
            }
            ::close(fd);
        }
    }

    RecordBatch& m_batch;
    std::string_view m_includePath;
    const std::atomic<std::uint32_t>* m_stop;
    std::string m_path;
    MountIdentity m_volume;
    std::vector<std::unique_ptr<char[]>> m_buffers;
    // The records of the directories the walk is in, from the start's parent down.
    std::vector<platform::RecordRef> m_ancestors;
    // The shallowest of them found removed; written on the window thread while this
    // worker waits for its hand-over.
    std::size_t m_removedDepth = Nowhere;
};

} // namespace

bool includePathKeeps(std::string_view includePath, std::string_view path) {
    const std::size_t n = std::min(includePath.size(), path.size());
    return includePath.substr(0, n) == path.substr(0, n);
}

void walkDirectoryTree(std::string_view path, platform::RecordRef parent, RecordBatch& batch,
                       std::string_view includePath, const std::atomic<std::uint32_t>* stop) {
    TreeWalk(batch, includePath, stop).run(path, parent);
}
