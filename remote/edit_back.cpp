#include "remote/edit_back.h"

#include "ftp/ftp_library.h"
#include "platform/dialog.h"
#include "platform/file_watch.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "remote/download.h"
#include "remote/edited_files.h"
#include "remote/editor.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "remote/upload.h"
#include "shell/dialog_header.h"
#include "shell/message_log.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The copies and their watch belong to the window thread; the changes to settle
// wait in a queue that one worker at a time empties.
EditedFiles g_files;
std::unique_ptr<platform::FileWatch> g_watch;

std::mutex g_queueMutex;
std::deque<EditedChange> g_queue;
bool g_workerRunning = false;

// The program's own directory for this run's copies, made on the first edit.
std::mutex g_rootMutex;
std::string g_root;

enum class EditBackAnswer { Upload, NotNow, Always, StopWatching };

// Where the question and the log name the file: the host as the user gave it,
// then the path on the server.
std::string placeOf(const EditedFile& file) {
    std::string place = file.host.hostName;
    if (!file.remotePath.starts_with('/')) {
        place += '/';
    }
    return place + file.remotePath;
}

std::string remotePathOf(const std::string& directory, std::string_view name) {
    if (directory.empty()) {
        return std::string(name);
    }
    return directory.ends_with('/') ? directory + std::string(name)
                                    : directory + '/' + std::string(name);
}

std::string remoteDirectoryOf(const std::string& remotePath) {
    const std::size_t slash = remotePath.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    return slash == 0 ? "/" : remotePath.substr(0, slash);
}

struct QuestionInput {
    std::string question;
    bool serverChanged = false;
};

platform::MsgParam editBackDialogProc(platform::WindowHandle window, platform::MsgId id,
                                      platform::MsgParam mp1, platform::MsgParam mp2) {
    auto* dialog = static_cast<platform::Dialog*>(window);
    switch (id) {
    case platform::WM_INITDLG: {
        auto* header = dialog->allocWindowData<platform::DialogHeader>();
        fillDialogHeader(*header, platform::DID_OK);
        const auto* input = platform::fromParam<QuestionInput>(mp2);
        dialog->setControlText(ID_EDIT_BACK_QUESTION, input->question);
        dialog->setControlText(ID_EDIT_BACK_SERVER_CHANGED,
                               input->serverChanged ? loadString(STR_EDIT_BACK_SERVER_CHANGED)
                                                    : std::string());
        return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
    }
    case platform::WM_COMMAND: {
        const auto command = static_cast<std::uint32_t>(mp1 & 0xFFFF);
        if (command == ID_EDIT_BACK_ALWAYS || command == ID_EDIT_BACK_STOP) {
            dialog->dismiss(command);
            return 0;
        }
        return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
    }
    default:
        return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
    }
}

// Window thread.
EditBackAnswer askEditBack(const EditedFile& file, bool serverChanged) {
    QuestionInput input{fillIn(loadString(STR_EDIT_BACK_QUESTION), {placeOf(file)}), serverChanged};
    const ProcessValues& values = processValues();
    const platform::MsgParam result = platform::dialogBox(
        values.FrameWindow, editBackDialogProc, values.ResourceModule, DLG_EDIT_BACK, &input);
    switch (result) {
    case 1:
        return EditBackAnswer::Upload;
    case ID_EDIT_BACK_ALWAYS:
        return EditBackAnswer::Always;
    case ID_EDIT_BACK_STOP:
        return EditBackAnswer::StopWatching;
    default:
        return EditBackAnswer::NotNow;
    }
}

void updateWatch() {
    const std::vector<std::string> paths = g_files.paths();
    if (paths.empty()) {
        g_watch.reset();
        return;
    }
    if (!g_watch) {
        g_watch = std::make_unique<platform::FileWatch>(processValues().ClientWindow,
                                                        UM_EDITED_FILE_CHANGED);
    }
    g_watch->watch(paths);
}

// A private copy that holds nothing the server lacks goes with its directory;
// one with a save not uploaded stays, for the user to keep.
void forget(const EditedFile& file) {
    if (!file.privateCopy || file.unsentSave || fileStampOf(file.localPath) != file.stamp) {
        return;
    }
    std::error_code ignored;
    fs::remove(file.localPath, ignored);
    fs::remove(fs::path(file.localPath).parent_path(), ignored);
}

// Asks about one save and sends the copy when the user says so. The copy as
// the list is to know it from now on, and whether it is watched no longer.
std::pair<EditedFile, bool> settle(WorkerScope& scope, const EditedChange& change) {
    EditedFile file = change.file;
    const FtpLogin login = loginOf(file.host);
    std::uint32_t error = 0;
    const std::optional<FileFacts> server = remoteFileFacts(login, file.remotePath, error);
    const bool serverChanged = error == 0 && server && serverFileChanged(file.remote, *server);
    // A standing answer covers the user's own saves, not a change somebody
    // else made on the server meanwhile.
    EditBackAnswer answer = EditBackAnswer::Upload;
    if (!file.always || serverChanged) {
        answer = EditBackAnswer::NotNow;
        platform::onWindowThread([&] { answer = askEditBack(file, serverChanged); });
    }
    switch (answer) {
    case EditBackAnswer::NotNow:
        file.stamp = change.now; // this save is passed over; the next one is asked about
        file.unsentSave = true;
        return {file, false};
    case EditBackAnswer::StopWatching:
        logMessage(platform::LogLineKind::Note, file.host.hostName,
                   fillIn(loadString(STR_EDIT_BACK_STOPPED), {file.localPath}));
        return {file, true};
    case EditBackAnswer::Always:
        file.always = true;
        break;
    case EditBackAnswer::Upload:
        break;
    }
    // What is read from here on is at least this save; a later one has another stamp.
    file.stamp = fileStampOf(file.localPath);
    scope.begin(file.remotePath);
    ExistingFilePolicy policy(ExistingFileChoice::Overwrite, false);
    const int type = file.host.transferMode != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    const TransferOutcome outcome =
        sendLocalFile(login, file.localPath, remoteDirectoryOf(file.remotePath), file.remotePath,
                      type, false, policy);
    // A failed upload leaves the save on this side only.
    file.unsentSave = !reportOutcome(scope, outcome);
    if (!file.unsentSave) {
        logMessage(platform::LogLineKind::Note, file.host.hostName,
                   fillIn(loadString(STR_EDIT_BACK_UPLOADED), {placeOf(file)}));
        std::uint32_t afterError = 0;
        const std::optional<FileFacts> after = remoteFileFacts(login, file.remotePath, afterError);
        file.remote = after.value_or(FileFacts{true, file.stamp.size, std::nullopt});
    }
    return {file, false};
}

std::optional<EditedChange> nextChange() {
    std::lock_guard lock(g_queueMutex);
    if (g_queue.empty()) {
        g_workerRunning = false;
        return std::nullopt;
    }
    EditedChange change = std::move(g_queue.front());
    g_queue.pop_front();
    return change;
}

void settleChanges(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_UPLOADING_EDITED);
    while (std::optional<EditedChange> change = nextChange()) {
        std::pair<EditedFile, bool> result{change->file, false};
        if (data->Closing.load() == 0) {
            scope.setLogHost(change->file.host.hostName);
            result = settle(scope, *change);
        }
        platform::onWindowThread([&] {
            const std::optional<EditedFile> before = g_files.settled(result.first, result.second);
            if (before && result.second) {
                forget(result.first);
                updateWatch();
            }
            // A save made while this one was settled is looked at now.
            editedFilesChanged();
        });
    }
}

// A directory only this user may enter, below the program's own one for this
// run. Nothing when none could be made.
std::optional<std::string> makePrivateDirectory() {
    std::lock_guard lock(g_rootMutex);
    if (g_root.empty()) {
        std::error_code error;
        std::string pattern = (fs::temp_directory_path(error) / "qorftp-edit-XXXXXX").string();
        if (error || !::mkdtemp(pattern.data())) {
            return std::nullopt;
        }
        g_root = pattern;
    }
    std::string pattern = g_root + "/XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        return std::nullopt;
    }
    return pattern;
}

void editRemoteFiles(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_DOWNLOADING);
    const CancelWatch cancel;
    const TransferSelection selection = readTransferSelection(data, data->RemoteFiles);
    // The copies go to a directory of their own: no local directory is needed.
    if (const std::uint32_t problem =
            selectionProblem(selection.host.has_value(), true, !selection.fileNames.empty())) {
        scope.show(loadString(problem));
        return;
    }
    const HostFields& host = *selection.host;
    scope.setLogHost(host.hostName);
    const int type = host.transferMode != 0 ? FTP_TYPE_BINARY : FTP_TYPE_ASCII;
    for (std::size_t i = 0; i < selection.fileNames.size(); ++i) {
        const std::string& name = selection.fileNames[i];
        if (data->Closing.load() != 0 || cancel.requested()) {
            return;
        }
        scope.begin(name);
        const std::optional<std::string> directory = makePrivateDirectory();
        TransferOutcome outcome;
        std::string localPath;
        if (!directory) {
            outcome.error = FTP_ERR_LOCAL_FILE;
        } else {
            ExistingFilePolicy policy(ExistingFileChoice::Overwrite, false);
            outcome = fetchRemoteFile(loginOf(host), *directory, name, type, false,
                                      selection.fileSizes[i], policy, localPath);
        }
        if (!reportOutcome(scope, outcome)) {
            if (directory) {
                std::error_code ignored;
                fs::remove_all(*directory, ignored);
            }
            return;
        }
        ::chmod(localPath.c_str(), 0600);
        watchEditedCopy(host, name, localPath, true);
        openInEditor(localPath, STATUS_FTP);
    }
}

} // namespace

void editRemoteFilesCommand(MainWindowData* data) {
    startWorker(editRemoteFiles, data);
}

void stopWatchingEditedFilesCommand(MainWindowData*) {
    for (const EditedFile& file : g_files.removeAll()) {
        forget(file);
    }
    updateWatch();
    platform::WindowSystem::instance().stopTimer(processValues().ClientWindow,
                                                 EDIT_SETTLE_TIMER_ID);
}

void watchEditedCopy(const HostFields& host, std::string_view name, const std::string& localPath,
                     bool privateCopy) {
    EditedFile file;
    file.localPath = localPath;
    file.host = host;
    file.remotePath = remotePathOf(host.remoteDir, name);
    file.privateCopy = privateCopy;
    std::uint32_t error = 0;
    file.remote = remoteFileFacts(loginOf(host), file.remotePath, error)
                      .value_or(FileFacts{true, std::nullopt, std::nullopt});
    file.stamp = fileStampOf(localPath);
    platform::onWindowThread([&] {
        g_files.add(std::move(file));
        updateWatch();
    });
}

void editedFilesChanged() {
    platform::WindowSystem::instance().startTimer(processValues().ClientWindow,
                                                  EDIT_SETTLE_TIMER_ID, EDIT_SETTLE_DELAY_MS);
}

void checkEditedFiles(MainWindowData* data) {
    platform::WindowSystem::instance().stopTimer(processValues().ClientWindow,
                                                 EDIT_SETTLE_TIMER_ID);
    if (data->Closing.load() != 0) {
        return;
    }
    std::vector<EditedChange> changes = g_files.takeChanges();
    if (changes.empty()) {
        return;
    }
    bool start = false;
    {
        std::lock_guard lock(g_queueMutex);
        for (EditedChange& change : changes) {
            g_queue.push_back(std::move(change));
        }
        start = !g_workerRunning;
        g_workerRunning = true;
    }
    if (start) {
        startWorker(settleChanges, data);
    }
}

void endEditWatch() {
    stopWatchingEditedFilesCommand(nullptr);
    // The run's directory goes once it is empty; a copy that holds a save the
    // server lacks keeps it (rmdir takes only an empty directory).
    std::lock_guard lock(g_rootMutex);
    if (!g_root.empty() && ::rmdir(g_root.c_str()) == 0) {
        g_root.clear();
    }
}

std::vector<std::string> watchedEditedFiles() {
    return g_files.paths();
}
