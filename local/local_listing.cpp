#include "local/local_listing.h"

#include "ftp/ftp_library.h"
#include "local/local_strings.h"
#include "platform/window_system.h"
#include "shell/directory_path.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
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

void listLocalDirectory(MainWindowData* data) {
    WorkerScope scope(data, STATUS_LOCAL, STR_LOCAL_LISTING);
    scope.begin("");

    // The tree's selection and LocalTitle belong to the window thread: the title is
    // written there, so a paint never sees it half copied.
    std::uint64_t listing = 0;
    std::optional<std::string> directory;
    bool fits = true;
    platform::onWindowThread([&] {
        listing = ++g_newestLocalListing;
        data->LocalFiles->removeAll();
        const auto* selected =
            dynamic_cast<const LocalDirRecord*>(data->LocalTree->firstSelected());
        if (!selected) {
            return;
        }
        if (selected->path().size() >= sizeof data->LocalTitle) {
            fits = false;
            return;
        }
        directory = selected->path();
        std::memcpy(data->LocalTitle, directory->c_str(), directory->size() + 1);
        data->LocalFiles->setTitle(data->LocalTitle);
    });

    if (directory) {
        // Downloads that were never resumed leave their partial files here.
        ftpRemoveStalePartialFiles(*directory, StalePartialSeconds);
        RecordBatch batch(data->LocalFiles);
        batch.setAdmission([listing] { return listing == g_newestLocalListing; });
        if (!parentDirectory(*directory).empty()) {
            batch.add(makeParentRow(), nullptr);
        }
        appendDirectoryEntries(*directory, batch, &data->Closing);
        batch.flush();
    }
    data->LocalFiles->invalidate();
    if (fits) {
        scope.succeed();
    } else {
        scope.fail();
    }
}
