/*
 * Takes stamps of local copies and keeps the list of watched copies, one entry per local path.
 * takeChanges compares each copy's stamp with the stored one and holds each changed entry so it is
 * not taken again; settled then stores the new state and releases the hold, or drops the entry;
 * removeAll empties the list.
 */
#include "remote/edited_files.h"

#include <algorithm>
#include <sys/stat.h>

FileStamp fileStampOf(const std::string& path) {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0) {
        return {};
    }
    FileStamp stamp;
    stamp.exists = true;
    stamp.size = static_cast<std::uint64_t>(facts.st_size);
    // Seconds and nanoseconds make one count: 2 s and 5 ns give 2000000005.
    stamp.modifiedNs =
        static_cast<std::int64_t>(facts.st_mtim.tv_sec) * 1'000'000'000 + facts.st_mtim.tv_nsec;
    stamp.inode = static_cast<std::uint64_t>(facts.st_ino);
    stamp.device = static_cast<std::uint64_t>(facts.st_dev);
    return stamp;
}

bool serverFileChanged(const FileFacts& known, const FileFacts& now) {
    if (known.exists != now.exists) {
        return true;
    }
    // A size or time known on only one side is no change; only two known values that differ count.
    if (known.size && now.size && *known.size != *now.size) {
        return true;
    }
    return known.modified && now.modified && *known.modified != *now.modified;
}

void EditedFiles::add(EditedFile file) {
    const auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.file.localPath == file.localPath;
    });
    if (same != m_entries.end()) {
        same->file = std::move(file);
        return;
    }
    m_entries.push_back({std::move(file), false});
}

std::vector<EditedChange> EditedFiles::takeChanges() {
    std::vector<EditedChange> changes;
    for (Entry& entry : m_entries) {
        if (entry.held) {
            continue;
        }
        const FileStamp now = fileStampOf(entry.file.localPath);
        // A missing copy is skipped and stays unheld, so a later check sees it once it is back.
        if (now.exists && now != entry.file.stamp) {
            entry.held = true;
            changes.push_back({entry.file, now});
        }
    }
    return changes;
}

std::optional<EditedFile> EditedFiles::settled(const EditedFile& file, bool stop) {
    const auto same = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.file.localPath == file.localPath;
    });
    if (same == m_entries.end()) {
        return std::nullopt;
    }
    // The entry's state before this settlement, copied before it is overwritten or erased.
    EditedFile before = same->file;
    if (stop) {
        m_entries.erase(same);
    } else {
        same->file = file;
        same->held = false;
    }
    return before;
}

std::vector<EditedFile> EditedFiles::removeAll() {
    std::vector<EditedFile> files;
    for (Entry& entry : m_entries) {
        files.push_back(std::move(entry.file));
    }
    m_entries.clear();
    return files;
}

std::vector<std::string> EditedFiles::paths() const {
    std::vector<std::string> paths;
    for (const Entry& entry : m_entries) {
        paths.push_back(entry.file.localPath);
    }
    return paths;
}
