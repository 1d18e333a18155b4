#include "remote/remote_listing.h"

#include "ftp/ftp_library.h"
#include "hostdir/host_lookup.h"
#include "local/records.h"
#include "platform/record_order.h"
#include "platform/window_system.h"
#include "remote/directory_cache.h"
#include "remote/listing_parser.h"
#include "remote/remote_strings.h"
#include "shell/directory_path.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

// Records handed to the window thread per trip: a large directory costs a few
// trips instead of one per line.
constexpr std::size_t FileBatchSize = 2048;
constexpr std::size_t DirectoryBatchSize = 256;

struct PendingDirectory {
    std::string name;
    std::string path;
};

void collectPaths(platform::Container* tree, platform::ContainerRecord* parent,
                  const std::string& hostName, std::unordered_set<std::string>& paths) {
    for (platform::ContainerRecord* child = tree->firstChild(parent); child;
         child = tree->nextRecord(child)) {
        if (const HostRecord* entry = asHostRecord(child); entry && entry->hostName == hostName) {
            paths.insert(entry->remoteDir);
        }
        collectPaths(tree, child, hostName, paths);
    }
}

// Adds the directories not yet in the tree (by host name and path, anywhere in
// it) below the listed entry, as long as that entry is still there and unchanged.
void insertDirectories(platform::Container* tree, const ListedRemoteDirectory& listed,
                       std::vector<PendingDirectory>& pending) {
    if (pending.empty() || !tree) {
        pending.clear();
        return;
    }
    platform::onWindowThread([&] {
        HostRecord* parent = asHostRecord(tree->resolve(listed.entry));
        if (!parent || parent->hostName != listed.fields.hostName ||
            parent->remoteDir != listed.fields.remoteDir) {
            return;
        }
        std::unordered_set<std::string> known;
        collectPaths(tree, nullptr, listed.fields.hostName, known);
        for (PendingDirectory& directory : pending) {
            if (!known.insert(directory.path).second) {
                continue;
            }
            auto record = std::make_unique<HostRecord>();
            static_cast<HostFields&>(*record) = listed.fields;
            record->kind = HOST_ENTRY;
            record->autoAdded = 1;
            record->name = std::move(directory.name);
            record->remoteDir = std::move(directory.path);
            tree->insertRecord(std::move(record), parent, false);
        }
    });
    pending.clear();
}

// The listing that emptied RemoteFiles last: it alone fills it, so a listing
// started while another runs supersedes it instead of adding its rows twice.
// Window thread only.
std::uint64_t g_newestListing = 0;
std::optional<ListedRemoteDirectory> g_listedDirectory; // window thread only

// Hands the files to RemoteFiles while this listing is the newest; false once a
// newer one has taken the list over (the files are then dropped).
bool insertFiles(platform::Container* files, std::uint64_t listing,
                 std::vector<platform::PendingInsert>& pending) {
    bool newest = true;
    if (!pending.empty()) {
        platform::onWindowThread([&] {
            newest = listing == g_newestListing;
            if (newest) {
                files->insertRecords(std::move(pending), false);
            }
        });
        pending.clear();
    }
    return newest;
}

// The way up, when the directory has one: it stays also when the listing fails,
// as the way out of a directory the server refuses. Window thread.
void addParentRow(platform::Container* files, std::string_view remoteDir) {
    if (!parentDirectory(remoteDir).empty()) {
        files->insertRecord(makeParentRow(), nullptr, false);
    }
}

// Reads a listing while it arrives: the files go to RemoteFiles a batch at a
// time while the rest is still on its way; the directories wait for the end of
// the listing, so that a listing that fails adds none to the tree.
class ListingReader {
  public:
    ListingReader(MainWindowData* data, const ListedRemoteDirectory& listed, std::uint64_t listing)
        : m_data(data), m_listed(listed), m_listing(listing), m_parser(currentYear()) {}

    // The next piece of the listing, cut anywhere.
    void take(std::string_view text) {
        while (m_reading && m_splitter.next(text, m_line)) {
            readLine();
        }
    }

    // The listing arrived whole.
    void finish() {
        if (m_reading && m_splitter.finish(m_line)) {
            readLine();
        }
        insertFiles(m_data->RemoteFiles, m_listing, m_files);
        // The tree takes the directories by name, whatever order the server
        // listed them in (a machine listing keeps none).
        std::stable_sort(m_directories.begin(), m_directories.end(),
                         [](const PendingDirectory& a, const PendingDirectory& b) {
                             return platform::compareNames(a.name, b.name) < 0;
                         });
        for (std::size_t first = 0; first < m_directories.size(); first += DirectoryBatchSize) {
            const std::size_t last = std::min(first + DirectoryBatchSize, m_directories.size());
            std::vector<PendingDirectory> batch(
                std::make_move_iterator(m_directories.begin() + first),
                std::make_move_iterator(m_directories.begin() + last));
            insertDirectories(m_data->HostTree, m_listed, batch);
        }
    }

    // The listing failed: the files shown from it go again, as if it had never
    // started.
    void discard() {
        if (!m_shownAny) {
            return;
        }
        platform::onWindowThread([&] {
            if (m_listing == g_newestListing) {
                m_data->RemoteFiles->removeAll();
                addParentRow(m_data->RemoteFiles, m_listed.fields.remoteDir);
            }
        });
    }

  private:
    void readLine() {
        if (m_data->Closing.load() != 0) {
            m_reading = false; // the window closes: nobody waits for the rest
            return;
        }
        std::optional<ListingEntry> entry = m_parser.parseLine(m_line);
        if (!entry) {
            return;
        }
        const bool directory = entry->kind == ListingEntry::Kind::Directory;
        if (directory) {
            std::string path = remoteSubdirectoryPath(m_listed.fields.remoteDir, entry->name);
            // A path that does not fit the entry's field is left out, never cut
            // into the path of another directory.
            if (path.size() <= HostTextLimit) {
                m_directories.push_back({entry->name, std::move(path)});
            }
            if (entry->header) {
                return; // a directory further down: no row of this list
            }
        }
        auto record = std::make_unique<FileRecord>();
        record->name = std::move(entry->name);
        record->size = entry->size;
        record->date = entry->date;
        record->time = entry->time;
        record->precision = entry->precision;
        record->directory = directory;
        record->link = entry->link;
        m_files.push_back({std::move(record), nullptr});
        if (m_files.size() >= FileBatchSize) {
            m_shownAny = true;
            m_reading = insertFiles(m_data->RemoteFiles, m_listing, m_files);
        }
    }

    MainWindowData* m_data;
    const ListedRemoteDirectory& m_listed;
    std::uint64_t m_listing;
    ListingParser m_parser;
    ListingLineSplitter m_splitter;
    std::string m_line;
    std::vector<platform::PendingInsert> m_files;
    std::vector<PendingDirectory> m_directories;
    bool m_reading = true;   // false once the window closes or a newer listing took over
    bool m_shownAny = false; // some files went to RemoteFiles already
};

} // namespace

std::uint16_t currentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return static_cast<std::uint16_t>(local.tm_year + 1900);
}

std::string makeListingFile() {
    std::error_code error;
    std::string pattern =
        (std::filesystem::temp_directory_path(error) / "qorftp-listing-XXXXXX").string();
    if (error) {
        pattern = "/tmp/qorftp-listing-XXXXXX";
    }
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return {};
    }
    ::close(fd);
    return pattern;
}

const std::optional<ListedRemoteDirectory>& listedRemoteDirectory() {
    return g_listedDirectory;
}

std::string remoteSubdirectoryPath(std::string_view remoteDir, std::string_view name) {
    return childPath(remoteDir, name);
}

void listRemoteDirectory(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_REMOTE_LISTING);
    scope.begin("");

    std::uint64_t listing = 0;
    std::optional<ListedRemoteDirectory> listed;
    platform::onWindowThread([&] {
        listing = ++g_newestListing;
        data->RemoteFiles->removeAll();
        g_listedDirectory.reset();
        if (HostRecord* entry = selectedHostRecord(data->HostTree)) {
            listed = ListedRemoteDirectory{entry, entry->fields()};
            g_listedDirectory = listed;
            // The title buffer is read by every paint, so it is written here.
            const std::string title = limitHostText(entry->hostName + "::" + entry->remoteDir);
            std::memcpy(data->RemoteTitle, title.c_str(), title.size() + 1);
            data->RemoteFiles->setTitle(data->RemoteTitle);
            addParentRow(data->RemoteFiles, entry->remoteDir);
        }
    });

    bool failed = false;
    if (listed) {
        const HostFields& host = listed->fields;
        scope.setLogHost(host.hostName);
        if (enterRemoteDirectory(host.hostName, host.userId, host.password, host.account,
                                 host.remoteDir, data) != 0) {
            scope.failFtp(ftpErrorCode());
            failed = true;
        }
        const std::string listingFile = failed ? std::string() : makeListingFile();
        if (!failed && listingFile.empty()) {
            scope.fail(); // no temporary file: nothing to list into
            failed = true;
        }
        if (!failed) {
            ListingReader reader(data, *listed, listing);
            if (ftpListToFile(host.hostName, host.userId, host.password, host.account, listingFile,
                              host.filePattern,
                              [&reader](std::string_view text) { reader.take(text); }) != 0) {
                reader.discard();
                scope.failFtp(ftpErrorCode());
                failed = true;
            } else {
                reader.finish();
            }
            if (!processValues().KeepListingFile) {
                std::remove(listingFile.c_str());
            }
        }
    }

    data->RemoteFiles->invalidate();
    data->HostTree->invalidate();
    if (!failed) {
        scope.succeed();
    }
}
