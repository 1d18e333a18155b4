/*
 * Queues whole folders and picked entries as items for a later transfer run instead of moving them
 * now. A worker reads the selection and asks a problem check for a string to show. Otherwise it
 * walks the chosen trees, remote for downloads and local for uploads, with a QueueingVisitor that
 * turns every file found into a TransferItem. The items then join the transfer list on the window
 * thread, each with the next sequence number. The status line and the log report how many files
 * were queued and which paths were not.
 */
#include "transfer/folder_queue.h"

#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "remote/batch/local_walk.h"
#include "remote/batch/remote_walk.h"
#include "remote/folder_transfer.h"
#include "remote/remote_listing.h"
#include "remote/transfer_selection.h"
#include "shell/message_log.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"
#include "transfer/transfer_queue.h"

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t STR_QUEUEING_FOLDER = 0x7D0;
constexpr std::uint32_t STR_QUEUED_FILES = 0x7D1;
constexpr std::uint32_t STR_NOT_QUEUED = 0x7D2;
constexpr std::uint32_t STR_QUEUEING = 0x7D4;

// Every file the walk finds becomes an item: its directory below the two
// chosen ones, its name the same on both sides.
class QueueingVisitor : public TreeVisitor {
  public:
    QueueingVisitor(const HostFields& host, std::uint8_t direction, std::string localRoot,
                    std::string remoteRoot)
        : m_host(host), m_direction(direction), m_localRoot(std::move(localRoot)),
          m_remoteRoot(std::move(remoteRoot)) {}

    bool directory(const std::string&, const std::string&) override { return true; }

    // For "a/b/c.txt" the last slash is at 3, so below is "a/b" and name is "c.txt". With no
    // slash, npos plus one wraps to 0: below is empty, name is the whole path, and both roots are
    // used as they stand.
    void file(const FoundFile& file) override {
        const std::size_t slash = file.relativePath.rfind('/');
        const std::string below =
            slash == std::string::npos ? "" : file.relativePath.substr(0, slash);
        const std::string name = file.relativePath.substr(slash + 1);
        const std::string local = below.empty() ? m_localRoot : localFilePath(m_localRoot, below);
        const std::string remote =
            below.empty() ? m_remoteRoot : remoteSubdirectoryPath(m_remoteRoot, below);
        if (std::optional<TransferItem> item =
                transferItemFor(m_host, local, remote, name, m_direction)) {
            items.push_back(*item);
        } else {
            notQueued.push_back(file.relativePath); // a path too long for the transfer file
        }
    }

    // A failed walk step is treated like a path that was too long: it is logged, and the run ends
    // as failed.
    void failed(const BatchFailure& failure) override { notQueued.push_back(failure.path); }

    std::vector<TransferItem> items;
    std::vector<std::string> notQueued;

  private:
    const HostFields& m_host;
    std::uint8_t m_direction;
    std::string m_localRoot;
    std::string m_remoteRoot;
};

// The sequence counter and the transfer list are changed only inside onWindowThread, so items are
// numbered in the order they join the list.
void addItems(MainWindowData* data, std::vector<TransferItem>& items) {
    platform::onWindowThread([&] {
        for (TransferItem& item : items) {
            item.Sequence = ++data->LastSequence;
            platform::ListAdd(data->TransferList, &item);
        }
    });
}

// The count queued, and each path that could not be, in the status line and the log.
void report(WorkerScope& scope, const QueueingVisitor& visitor) {
    std::string text = fillIn(loadString(STR_QUEUED_FILES), {std::to_string(visitor.items.size())});
    for (const std::string& path : visitor.notQueued) {
        logMessage(platform::LogLineKind::Error, {}, fillIn(loadString(STR_NOT_QUEUED), {path}));
    }
    // The queued count is appended, after a dash, to what the scope already shows.
    scope.show(scope.text() + " - " + text);
    // A single path left out marks the whole run as failed, even when other items were queued.
    if (visitor.notQueued.empty()) {
        scope.succeed();
    } else {
        scope.fail();
    }
}

// On a worker: the entries picked in the host's remote directory `parent`
// as downloads into the local directory.
void queueDownloads(MainWindowData* data, WorkerScope& scope, const HostFields& host,
                    const std::string& parent, const std::string& localDirectory,
                    const std::vector<BatchEntry>& entries) {
    scope.setLogHost(host.hostName);
    scope.begin(pickedNames(entries));
    const RemoteWalkSettings settings = programWalkSettings(data, host);
    std::string root;
    // A nonzero result from making parent absolute ends the run with that FTP error before
    // anything is walked or queued.
    if (const std::uint32_t error = absoluteRemoteDirectory(settings, parent, root)) {
        scope.failFtp(error);
        return;
    }
    // Downloads map the walk's relative paths from the absolute remote root onto the chosen local
    // directory.
    QueueingVisitor visitor(host, TRANSFER_DOWNLOAD, localDirectory, root);
    walkRemoteTrees(settings, root, entries, visitor);
    addItems(data, visitor.items);
    report(scope, visitor);
}

// The entries picked in the local directory `parent` as uploads into the
// host's remote directory.
void queueUploads(MainWindowData* data, WorkerScope& scope, const HostFields& host,
                  const std::string& parent, const std::vector<BatchEntry>& entries) {
    scope.setLogHost(host.hostName);
    scope.begin(pickedNames(entries));
    // Uploads map from the local parent onto the host's own remote directory.
    QueueingVisitor visitor(host, TRANSFER_UPLOAD, parent, host.remoteDir);
    walkLocalTrees(parent, entries, visitor, {});
    addItems(data, visitor.items);
    report(scope, visitor);
}

} // namespace

void queueDownloadFolder(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_QUEUEING_FOLDER);
    const std::optional<HostFolder> folder = selectedHostFolder(data);
    std::optional<std::string> localDirectory;
    // The local directory is read inside onWindowThread and used on the next line, so the call has
    // to finish the lambda before it returns.
    platform::onWindowThread([&] { localDirectory = selectedLocalDirectory(data); });
    // A nonzero problem is a string id, shown in the FTP status field, and then nothing is queued.
    if (const std::uint32_t problem = hostFolderProblem(data, folder, localDirectory.has_value())) {
        setStatusText(STATUS_FTP, loadString(problem));
    } else {
        // The folder goes in as a one-entry list holding its name, walked from its parent
        // directory.
        queueDownloads(data, scope, folder->host, folder->parent, *localDirectory,
                       {{folder->name, true}});
    }
}

void queueUploadFolder(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_QUEUEING_FOLDER);
    const std::optional<LocalFolder> folder = selectedLocalFolder(data);
    const std::optional<HostFields> host = selectedHostFields(data);
    if (const std::uint32_t problem = localFolderProblem(folder, host.has_value())) {
        setStatusText(STATUS_FTP, loadString(problem));
    } else {
        queueUploads(data, scope, *host, folder->parent, {{folder->name, true}});
    }
}

void queueDownloadSelection(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_QUEUEING);
    const std::optional<FolderSelection> selection = readFolderSelection(data, data->RemoteFiles);
    if (const std::uint32_t problem = folderSelectionProblem(data, selection)) {
        setStatusText(STATUS_FTP, loadString(problem));
    } else {
        // Entries picked in the remote files list are taken from the host's current remote
        // directory.
        queueDownloads(data, scope, selection->host, selection->host.remoteDir,
                       *selection->localDirectory, selection->entries);
    }
}

void queueUploadSelection(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_QUEUEING);
    const std::optional<FolderSelection> selection = readFolderSelection(data, data->LocalFiles);
    if (const std::uint32_t problem = folderSelectionProblem(data, selection)) {
        setStatusText(STATUS_FTP, loadString(problem));
    } else {
        queueUploads(data, scope, selection->host, *selection->localDirectory, selection->entries);
    }
}

// startWorker runs the queueing on a worker, which is why queueDownloadFolder holds a WorkerScope.
void queueDownloadFolderCommand(MainWindowData* data) {
    startWorker(queueDownloadFolder, data);
}

void queueUploadFolderCommand(MainWindowData* data) {
    startWorker(queueUploadFolder, data);
}
