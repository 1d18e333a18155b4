#include "local/local_listing.h"

#include "ftp/ftp_library.h"
#include "local/local_strings.h"
#include "local/local_watch.h"
#include "local/tree_sync.h"
#include "platform/window_system.h"
#include "shell/directory_path.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The listing that emptied LocalFiles last: it alone fills it, so a listing
// started while another runs supersedes it instead of adding its rows twice.
// Window thread only.
std::uint64_t g_newestLocalListing = 0;

} // namespace

void toRecordDateTime(std::time_t when, platform::CDate& date, platform::CTime& time) {
    std::tm local{};
    if (!::localtime_r(&when, &local)) {
        date = {};
        time = {};
        return;
    }
    date.day = static_cast<std::uint8_t>(local.tm_mday);
    date.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    date.year = static_cast<std::uint16_t>(local.tm_year + 1900);
    time.hours = static_cast<std::uint8_t>(local.tm_hour);
    time.minutes = static_cast<std::uint8_t>(local.tm_min);
    time.seconds = static_cast<std::uint8_t>(local.tm_sec);
    time.reserved = 0;
}

bool appendDirectoryEntries(const std::string& directory, RecordBatch& batch,
                            const std::atomic<std::uint32_t>* stop) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) {
        return false;
    }
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if ((stop && stop->load(std::memory_order_relaxed) != 0) || batch.refused()) {
            break;
        }
        if (entry->d_name[0] == '.') {
            continue;
        }
        const unsigned char type = entry->d_type;
        if (type != DT_REG && type != DT_DIR && type != DT_LNK && type != DT_UNKNOWN) {
            continue;
        }
        struct stat info {};
        const bool known = ::fstatat(dirFd, entry->d_name, &info, 0) == 0;
        if (known && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
            continue;
        }
        if (!known) {
            // Without the target's details only a link (one that leads nowhere, or
            // to where this process may not look) or a file is listed, with zero fields.
            struct stat own {};
            if (type == DT_UNKNOWN &&
                (::fstatat(dirFd, entry->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0 ||
                 !(S_ISLNK(own.st_mode) || S_ISREG(own.st_mode)))) {
                continue;
            }
        }
        auto record = std::make_unique<FileRecord>();
        record->name = entry->d_name;
        record->link = type == DT_LNK;
        if (known) {
            record->directory = S_ISDIR(info.st_mode);
            toRecordDateTime(info.st_mtim.tv_sec, record->date, record->time);
            record->size = record->directory ? 0 : static_cast<std::uint64_t>(info.st_size);
        }
        batch.add(std::move(record), nullptr);
    }
    ::closedir(dir);
    return true;
}

namespace {

// What a listing starts from, taken on the window thread.
struct ListingStart {
    std::string directory;
    platform::RecordRef record;     // the tree's record of the directory
    bool directoryRecord = false;   // a volume or a directory, not the tree's root
    std::set<std::string> selected; // rows to select again when the same directory is listed anew
};

// True when the directory is gone (as opposed to unreadable).
bool isGone(const std::string& directory) {
    struct stat info {};
    return !directory.empty() && ::stat(directory.c_str(), &info) != 0 &&
           (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

void listLocalDirectory(MainWindowData* data) {
    WorkerScope scope(data, STATUS_LOCAL, STR_LOCAL_LISTING);
    scope.begin("");

    // The tree's selection and LocalTitle belong to the window thread: the title is
    // written there, so a paint never sees it half copied.
    std::uint64_t listing = 0;
    std::optional<ListingStart> start;
    bool fits = true;
    platform::onWindowThread([&] {
        listing = ++g_newestLocalListing;
        auto* selected = dynamic_cast<LocalDirRecord*>(data->LocalTree->firstSelected());
        std::set<std::string> keep;
        if (selected && selected->path() == data->LocalTitle) {
            // Listed anew (F5, a change on disk): the user's selection stays.
            for (const platform::ContainerRecord* row : data->LocalFiles->selectedRecords()) {
                keep.emplace(row->text());
            }
        }
        data->LocalFiles->removeAll();
        if (!selected) {
            return;
        }
        if (selected->path().size() >= sizeof data->LocalTitle) {
            fits = false;
            return;
        }
        start = ListingStart{selected->path(), selected, selected->kind() != LOCAL_ROOT,
                             std::move(keep)};
        std::memcpy(data->LocalTitle, start->directory.c_str(), start->directory.size() + 1);
        data->LocalFiles->setTitle(data->LocalTitle);
    });

    if (start && isGone(start->directory)) {
        // Its directory went: the list stays empty and the tree lets it go.
        platform::onWindowThread([&] {
            if (platform::ContainerRecord* record = data->LocalTree->resolve(start->record);
                record && start->directoryRecord) {
                data->LocalTree->removeRecord(record);
            }
        });
    } else if (start) {
        const std::string& directory = start->directory;
        // Downloads that were never resumed leave their partial files here.
        ftpRemoveStalePartialFiles(directory, StalePartialSeconds);
        {
            RecordBatch batch(data->LocalFiles);
            batch.setAdmission([listing] { return listing == g_newestLocalListing; });
            if (!parentDirectory(directory).empty()) {
                batch.add(makeParentRow(), nullptr);
            }
            appendDirectoryEntries(directory, batch, &data->Closing);
        }
        platform::onWindowThread([&] {
            if (listing != g_newestLocalListing || data->Closing.load() != 0) {
                return;
            }
            data->LocalFiles->invalidate(); // shown, then selected
            for (platform::ContainerRecord* row : data->LocalFiles->topLevelRecords()) {
                if (start->selected.count(std::string(row->text())) != 0) {
                    data->LocalFiles->setSelected(row, true);
                }
            }
            watchListedDirectory(directory);
        });
        // What was made or removed on disk since the tree was read shows there too.
        if (start->directoryRecord) {
            refreshTreeChildren(data, start->record, directory);
        }
    }
    data->LocalFiles->invalidate();
    if (fits) {
        scope.succeed();
    } else {
        scope.fail();
    }
}
