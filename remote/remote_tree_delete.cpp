/*
 * Deletes the rows picked in the remote list together with everything below them. The trees are
 * read first, then the counts of what lies beneath go into a question on the window thread. Only a
 * yes lets deleteRemoteTree remove them, and each path shows in the worker's status as it goes.
 * deleteRemoteSelection is the worker body: it reads the selection, runs deleteRemoteTrees and
 * asks for a relisting whatever the outcome.
 */
#include "remote/remote_tree_delete.h"

#include "platform/window_system.h"
#include "remote/batch/tree_delete.h"
#include "remote/folder_transfer.h"
#include "remote/remote_commands.h"
#include "remote/remote_listing.h"
#include "remote/remote_strings.h"
#include "remote/transfer_selection.h"
#include "shell/confirm.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

namespace {

constexpr std::uint32_t STR_QUESTION_ENTRIES = 0x7CA;
constexpr std::uint32_t STR_ONE_FILE = 0x7CC;
constexpr std::uint32_t STR_FILES = 0x7CD;
constexpr std::uint32_t STR_ONE_FOLDER = 0x7CE;
constexpr std::uint32_t STR_FOLDERS = 0x7CF;
constexpr std::uint32_t STR_DELETING = 0x7D3;

// A count of 1 takes the singular string, and any other count, zero included, takes the plural;
// the number is filled into either one.
std::string countText(std::size_t count, std::uint32_t one, std::uint32_t many) {
    return fillIn(loadString(count == 1 ? one : many), {std::to_string(count)});
}

std::size_t pickedCount(const std::vector<BatchEntry>& entries, bool directories) {
    std::size_t count = 0;
    for (const BatchEntry& entry : entries) {
        // Directories that are not links count as folders, and links count with the files,
        // matching how the tree is walked for the question.
        count += (entry.directory && !entry.link) == directories ? 1 : 0;
    }
    return count;
}

} // namespace

std::string treeDeleteQuestion(const std::vector<BatchEntry>& entries, std::size_t files,
                               std::size_t folders) {
    // Fills in the number of picked entries, then the phrase for files and the phrase for folders
    // below them.
    return fillIn(loadString(STR_QUESTION_ENTRIES),
                  {std::to_string(entries.size()), countText(files, STR_ONE_FILE, STR_FILES),
                   countText(folders, STR_ONE_FOLDER, STR_FOLDERS)});
}

TreeDeleteResult deleteRemoteTrees(MainWindowData* data, WorkerScope& scope, const HostFields& host,
                                   const std::string& directory,
                                   const std::vector<BatchEntry>& entries) {
    const RemoteWalkSettings settings = programWalkSettings(data, host);
    std::string root;
    // A failure to resolve the root ends the run before anything is read or asked.
    if (const std::uint32_t error = absoluteRemoteDirectory(settings, directory, root)) {
        scope.failFtp(error);
        return TreeDeleteResult::Failed;
    }
    const RemoteTree tree = readRemoteTree(settings, root, entries);
    if (!tree.unread.empty()) {
        // What could not be read could not be counted, nor deleted.
        const BatchFailure& failure = tree.unread.front();
        scope.show(loadString(STR_DELETING) + failure.path);
        scope.failFtp(failure.error, failure.reply);
        return TreeDeleteResult::Failed;
    }
    // Picked entries are subtracted so the counts cover only what lies below them. One picked
    // folder in a tree of 12 files and 4 directories reads "12 files and 3 folders".
    const std::size_t files = tree.files.size() - pickedCount(entries, false);
    const std::size_t folders = tree.directories.size() - pickedCount(entries, true);
    bool yes = false;
    platform::onWindowThread([&] {
        const platform::WindowHandle owner = processValues().ClientWindow;
        // A single real directory gets the question naming its path. Several entries, a file or a
        // link get the question with counts.
        if (entries.size() == 1 && entries.front().directory && !entries.front().link) {
            yes = confirmedDirectoryDeletion(data, owner, STR_CONFIRM_REMOVE_REMOTE_DIRECTORY,
                                             remoteSubdirectoryPath(root, entries.front().name),
                                             {files, folders});
        } else {
            yes = confirmedText(data, owner, treeDeleteQuestion(entries, files, folders));
        }
    });
    if (!yes) {
        // A refusal of the question shows no failure in the scope.
        return TreeDeleteResult::Declined;
    }
    // Each path shows while it goes: a refusal names the one it stopped at.
    const std::string deleting = loadString(STR_DELETING);
    const std::optional<BatchFailure> failure = deleteRemoteTree(
        settings, tree, [&](const std::string& path) { scope.show(deleting + path); });
    if (failure) {
        scope.failFtp(failure->error, failure->reply);
        return TreeDeleteResult::Failed;
    }
    return TreeDeleteResult::Deleted;
}

void deleteRemoteSelection(MainWindowData* data) {
    WorkerScope scope(data, STATUS_FTP, STR_DELETING);
    const std::optional<FolderSelection> selection = readFolderSelection(data, data->RemoteFiles);
    if (!selection) {
        return;
    }
    scope.setLogHost(selection->host.hostName);
    const std::string picked = pickedNames(selection->entries);
    scope.begin(picked);
    if (deleteRemoteTrees(data, scope, selection->host, selection->host.remoteDir,
                          selection->entries) == TreeDeleteResult::Deleted) {
        // The field last showed a deleted path, so the picked names are set again for the success
        // status.
        scope.begin(picked);
        scope.succeed();
    }
    // Posted after deletion, decline and failure alike, since a partly finished deletion changes
    // the listing; it is not posted when no selection was read.
    postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
}

void deleteRemoteSelectionCommand(MainWindowData* data) {
    runSelectionCommand(data, data->RemoteFiles, deleteRemoteSelection, deleteRemoteFilesCommand);
}
