/*
 * Runs folder and selection transfers as batches on worker threads. A command starts a worker,
 * which reads the selection, checks it, builds a request with programBatch and hands it to
 * runFollowedBatch. That function joins a FollowingObserver and a BatchActivity to a FolderBatch,
 * so each file shows in the status line, the transfer bar and the log. Each worker thread keeps
 * its current file's RunningTransfer in t_transfer from fileStarted until fileFinished or
 * fileReturned. At the end the scope shows a summary, each failure is logged, the first failure's
 * error is posted to the window, and the other file view is asked to refresh.
 */
#include "remote/folder_transfer.h"

#include "ftp/ftp_library.h"
#include "hostdir/host_lookup.h"
#include "local/records.h"
#include "platform/window_system.h"
#include "remote/batch/folder_batch.h"
#include "remote/download.h"
#include "remote/edit_back.h"
#include "remote/editor.h"
#include "remote/existing_file.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "remote/upload.h"
#include "shell/message_log.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// String ids passed to loadString; batchSummary fills the DONE and FAILED strings with the done
// count, the total and, for FAILED, the failure count.
constexpr std::uint32_t STR_BATCH_DONE = 0x7C1;
constexpr std::uint32_t STR_BATCH_FAILED = 0x7C2;
constexpr std::uint32_t STR_BATCH_SKIPPED = 0x7C3;
constexpr std::uint32_t STR_BATCH_STOPPED = 0x7C4;
constexpr std::uint32_t STR_FAILED_PATH = 0x7C5;
constexpr std::uint32_t STR_LEFT_OUT = 0x7C6;
constexpr std::uint32_t STR_DOWNLOADING_FOLDER = 0x7C7;
constexpr std::uint32_t STR_UPLOADING_FOLDER = 0x7C8;

// The transfer of the file a batch worker moves now; each worker is a thread
// of its own.
thread_local std::unique_ptr<RunningTransfer> t_transfer;

// Follows a batch for the window: each file in the status line, in the
// transfer bar and in the log. Its calls come from several workers at once.
class FollowingObserver : public BatchObserver {
  public:
    // The login is copied here because runFollowedBatch moves the request into the batch right
    // after this observer is built; the existing-file policy is fixed from the ExistingFiles
    // setting at that moment.
    FollowingObserver(MainWindowData* data, const BatchRequest& request, std::string prefix,
                      std::optional<HostFields> editHost)
        : m_login(request.login), m_host(request.login.host), m_prefix(std::move(prefix)),
          m_direction(request.direction == BatchDirection::Download ? TransferDirection::Download
                                                                    : TransferDirection::Upload),
          m_binary(request.transferType == FTP_TYPE_BINARY),
          m_policy(existingFileChoice(data->ExistingFiles.load()), true),
          m_editHost(std::move(editHost)) {}

    // The user's word (or the Options default) for a target that exists,
    // asked once per file or given for the rest of the batch.
    ExistingDecision existingTarget(const FileJob& job, const TargetFacts& facts) override {
        // On a download the target is the local copy, on an upload the remote file.
        const bool download = m_direction == TransferDirection::Download;
        const std::string& path = download ? job.localPath : job.remotePath;
        // For "/home/a/x.txt" the directory is "/home/a" and the name "x.txt"; for "/x.txt" the
        // slash is at 0, so the directory becomes "/".
        const std::size_t slash = path.rfind('/');
        ExistingTarget target;
        target.direction = m_direction;
        target.directory = slash == 0 ? "/" : path.substr(0, slash);
        target.name = path.substr(slash + 1);
        // A modification time of zero counts as unknown, through known().
        target.source = {true, job.size, known(job.modified), false};
        target.target = {true, facts.size, known(facts.modified), false};
        target.binary = m_binary;
        const TargetAction action =
            m_policy.decide(target, [&](std::string_view name) -> FileFacts {
                const std::string other = target.directory + "/" + std::string(name);
                if (download) {
                    return localFileFacts(other);
                }
                const FtpLogin login{m_login.host, m_login.userId, m_login.password,
                                     m_login.account};
                std::uint32_t error = 0;
                // A failed remote lookup yields default FileFacts; the error code is not passed
                // on.
                return remoteFileFacts(login, other, error).value_or(FileFacts{});
            });
        switch (action.kind) {
        case TargetAction::Kind::Write:
            // A write under a name other than the target's is reported as a rename to that name.
            if (action.name != target.name) {
                return {ExistingAction::Rename, action.name};
            }
            return {ExistingAction::Overwrite, {}};
        case TargetAction::Kind::Resume:
            return {ExistingAction::Resume, {}};
        case TargetAction::Kind::Skip:
            return {ExistingAction::Skip, {}};
        case TargetAction::Kind::Stop:
            break;
        }
        // Stop, and any kind the switch does not list, ends as Stop.
        return {ExistingAction::Stop, {}};
    }

    // Must be called before the batch runs so each RunningTransfer gets the activity; the pointer
    // is only valid while that activity lives.
    void follow(const BatchActivity* activity) { m_activity = activity; }

    void fileStarted(const FileJob& job) override {
        setStatusText(STATUS_FTP, m_prefix + job.relativePath);
        // t_transfer is thread_local, so concurrent workers each track their own file without
        // sharing this slot.
        t_transfer = std::make_unique<RunningTransfer>(m_direction, m_host, job.relativePath,
                                                       job.size, m_activity);
    }

    void fileFinished(const FileJob& job, std::uint32_t error, std::uint64_t keptBytes) override {
        // The transfer counts as succeeded only when error is 0, with keptBytes as what stayed on
        // the target.
        if (t_transfer) {
            t_transfer->finished(error == 0, keptBytes);
            t_transfer.reset();
        }
        // "Download and edit" opens the files picked themselves, not every file
        // of a tree, and watches each (before the editor can save it) like a
        // single file's download.
        if (error == 0 && m_editHost && job.relativePath.find('/') == std::string::npos) {
            watchEditedCopy(*m_editHost, job.relativePath, job.localPath, false);
            openInEditor(job.localPath, STATUS_FTP);
        }
    }

    // A returned file drops its running transfer without reporting a finish.
    void fileReturned(const FileJob&) override { t_transfer.reset(); }

    void leftOut(const std::string& relativePath) override {
        logMessage(platform::LogLineKind::Note, m_host,
                   fillIn(loadString(STR_LEFT_OUT), {relativePath}));
    }

  private:
    // Zero seconds stands for an unknown time.
    static std::optional<std::int64_t> known(std::int64_t seconds) {
        return seconds != 0 ? std::optional<std::int64_t>(seconds) : std::nullopt;
    }

    BatchLogin m_login; // owned: the request moves into the batch
    std::string m_host;
    std::string m_prefix;
    TransferDirection m_direction;
    bool m_binary;
    ExistingFilePolicy m_policy;
    std::optional<HostFields> m_editHost; // set for "Download and edit"
    // Null until follow is called.
    const BatchActivity* m_activity = nullptr;
};

// Why something failed: the server's words, else the error's text.
std::string reasonOf(const BatchFailure& failure) {
    // The server's reply wins over the error code's text.
    if (!failure.reply.empty()) {
        return failure.reply;
    }
    const std::uint32_t stringId = ftpErrorStringId(failure.error);
    // An error with no string id gives an empty reason.
    return stringId != 0 ? loadString(stringId) : std::string();
}

} // namespace

int batchConnections(const MainWindowData* data) {
    // A setting of 0 becomes 1; anything above BatchMaxConnections becomes BatchMaxConnections.
    return std::clamp(static_cast<int>(data->Connections.load()), 1, BatchMaxConnections);
}

BatchRequest programBatch(const MainWindowData* data, const HostFields& host,
                          BatchDirection direction) {
    BatchRequest request;
    request.login = {host.hostName, host.userId, host.password, host.account};
    request.direction = direction;
    // Any nonzero transfer mode means binary.
    request.transferType = host.transferMode != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    request.connections = batchConnections(data);
    // Downloads take GetUnique, uploads PutUnique; any nonzero value turns unique names on.
    request.uniqueNames = (direction == BatchDirection::Download ? data->GetUnique.load()
                                                                 : data->PutUnique.load()) != 0;
    return request;
}

std::string batchSummary(const BatchReport& report) {
    const BatchProgress& counts = report.counts;
    // With 7 done of 8 and one failure the FAILED string gets 7, 8 and 1; with 2 skipped and a
    // cancel, the skipped and stopped texts are appended after commas.
    std::string text =
        report.failures.empty()
            ? fillIn(loadString(STR_BATCH_DONE),
                     {std::to_string(counts.filesDone), std::to_string(counts.filesTotal)})
            : fillIn(loadString(STR_BATCH_FAILED),
                     {std::to_string(counts.filesDone), std::to_string(counts.filesTotal),
                      std::to_string(report.failures.size())});
    if (counts.filesSkipped > 0) {
        text += ", " + fillIn(loadString(STR_BATCH_SKIPPED), {std::to_string(counts.filesSkipped)});
    }
    if (report.cancelled) {
        text += ", " + loadString(STR_BATCH_STOPPED);
    }
    return text;
}

BatchReport runFollowedBatch(MainWindowData* data, WorkerScope& scope, BatchRequest request,
                             std::optional<HostFields> editHost) {
    // The label and the host are taken now, because the request is moved into the batch below.
    const std::string label = scope.prefix() + pickedNames(request.entries);
    const std::string host = request.login.host;
    scope.setLogHost(request.login.host);
    scope.begin(pickedNames(request.entries));
    request.data = data;
    const CancelWatch cancel; // outlives the batch, which asks it
    // The lambda holds cancel by reference, which stays valid because cancel lives until this
    // function returns, after the batch has run; closing the window also stops the batch.
    request.cancelRequested = [&cancel, data] {
        return cancel.requested() || data->Closing.load() != 0;
    };
    // Built before the request is moved, since the constructor reads it.
    FollowingObserver observer(data, request, scope.prefix(), std::move(editHost));
    FolderBatch batch(std::move(request), &observer);
    BatchReport report;
    {
        // The bar counts every handled file: 5 done, 1 failed and 2 skipped of 10 show as 8 of 10.
        // The activity lives only in this block, so the observer's pointer is used only during
        // run.
        const BatchActivity activity([&batch] {
            const BatchProgress progress = batch.progress();
            return BatchCounts{progress.filesDone + progress.filesFailed + progress.filesSkipped,
                               progress.filesTotal, progress.bytesDone, progress.bytesTotal};
        });
        observer.follow(&activity);
        report = batch.run();
    }
    scope.show(label + " - " + batchSummary(report));
    for (const BatchFailure& failure : report.failures) {
        // A failure with no path is logged under the batch's label.
        logMessage(platform::LogLineKind::Error, host,
                   fillIn(loadString(STR_FAILED_PATH),
                          {failure.path.empty() ? label : failure.path, reasonOf(failure)}));
    }
    // The end goes into the log too: the status line moves on to the listing
    // that follows.
    if (report.failures.empty() && !report.cancelled) {
        // Only a batch with no failures and no cancel counts as succeeded.
        scope.succeed();
        logMessage(platform::LogLineKind::Note, host, scope.text());
    } else {
        scope.fail();
    }
    if (!report.failures.empty()) {
        // Only the first failure's error is posted to the window.
        postToClient(UM_FTPERROR, report.failures.front().error, FTPERROR_SHOWN);
    }
    return report;
}

void downloadHostFolder(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_DOWNLOADING_FOLDER);
    const std::optional<HostFolder> folder = selectedHostFolder(data);
    std::optional<std::string> localDirectory;
    // The local directory selection is read on the window thread; the worker waits for it through
    // the captured reference.
    platform::onWindowThread([&] { localDirectory = selectedLocalDirectory(data); });
    // A nonzero problem is a string id that explains what is missing; the batch then does not run.
    if (const std::uint32_t problem = hostFolderProblem(data, folder, localDirectory.has_value())) {
        // In the field the listing that follows leaves alone.
        setStatusText(STATUS_FTP, loadString(problem));
    } else {
        BatchRequest request = programBatch(data, folder->host, BatchDirection::Download);
        // The folder is transferred as one entry of its parent directory into the local directory.
        request.remoteDirectory = folder->parent;
        request.localDirectory = *localDirectory;
        request.entries = {{folder->name, true}};
        runFollowedBatch(data, scope, std::move(request));
    }
    // The local view is refreshed whether or not the batch ran.
    postToClient(UM_REFRESH, VIEW_LOCAL_FILES);
}

void uploadLocalFolder(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_UPLOADING_FOLDER);
    const std::optional<LocalFolder> folder = selectedLocalFolder(data);
    const std::optional<HostFields> host = selectedHostFields(data);
    if (const std::uint32_t problem = localFolderProblem(folder, host.has_value())) {
        // Upload problems go to the local status field.
        setStatusText(STATUS_LOCAL, loadString(problem));
    } else {
        BatchRequest request = programBatch(data, *host, BatchDirection::Upload);
        request.remoteDirectory = host->remoteDir;
        request.localDirectory = folder->parent;
        request.entries = {{folder->name, true}};
        runFollowedBatch(data, scope, std::move(request));
    }
    postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
}

namespace {

// Shared by the three selection transfers; edit passes the host on only for "Download and edit",
// which opens and watches the picked files.
void moveSelection(MainWindowData* data, BatchDirection direction, bool edit = false) {
    const bool download = direction == BatchDirection::Download;
    WorkerScope scope(data, STATUS_FTP, download ? STR_DOWNLOADING : STR_UPLOADING);
    // A download reads the remote list's selection, an upload the local list's.
    const std::optional<FolderSelection> selection =
        readFolderSelection(data, download ? data->RemoteFiles : data->LocalFiles);
    if (const std::uint32_t problem = folderSelectionProblem(data, selection)) {
        // In the field the listing that follows leaves alone.
        setStatusText(download ? STATUS_FTP : STATUS_LOCAL, loadString(problem));
    } else {
        BatchRequest request = programBatch(data, selection->host, direction);
        request.remoteDirectory = selection->host.remoteDir;
        request.localDirectory = *selection->localDirectory;
        request.entries = selection->entries;
        runFollowedBatch(data, scope, std::move(request),
                         edit ? std::optional<HostFields>(selection->host) : std::nullopt);
    }
    // The view on the receiving side is refreshed, whatever the outcome.
    postToClient(UM_REFRESH, download ? VIEW_LOCAL_FILES : VIEW_REMOTE_FILES);
}

} // namespace

void downloadSelection(MainWindowData* data) {
    moveSelection(data, BatchDirection::Download);
}

void uploadSelection(MainWindowData* data) {
    moveSelection(data, BatchDirection::Upload);
}

void downloadAndEditSelection(MainWindowData* data) {
    moveSelection(data, BatchDirection::Download, true);
}

void downloadSelectionCommand(MainWindowData* data) {
    runSelectionCommand(data, data->RemoteFiles, downloadSelection, downloadCommand);
}

void uploadSelectionCommand(MainWindowData* data) {
    runSelectionCommand(data, data->LocalFiles, uploadSelection, uploadCommand);
}

void downloadAndEditSelectionCommand(MainWindowData* data) {
    runSelectionCommand(data, data->RemoteFiles, downloadAndEditSelection, downloadAndEditCommand);
}

RemoteWalkSettings programWalkSettings(MainWindowData* data, const HostFields& host) {
    RemoteWalkSettings settings;
    settings.login = {host.hostName, host.userId, host.password, host.account};
    settings.data = data;
    // The cancel watch sits in a shared_ptr held by the lambda, so it stays alive as long as the
    // returned settings do, after this function has returned.
    settings.cancelled = [cancel = std::make_shared<const CancelWatch>(), data] {
        return cancel->requested() || data->Closing.load() != 0;
    };
    return settings;
}

void downloadFolderCommand(MainWindowData* data) {
    // The folder transfer runs on a worker thread, not on the calling one.
    startWorker(downloadHostFolder, data);
}

void uploadFolderCommand(MainWindowData* data) {
    startWorker(uploadLocalFolder, data);
}
