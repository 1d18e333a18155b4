#include "remote/remote_tree_delete.h"

#include "platform/window_system.h"
#include "remote/batch/tree_delete.h"
#include "shell/confirm.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

namespace {

constexpr std::uint32_t STR_QUESTION_ONE_FOLDER = 0x7C9;
constexpr std::uint32_t STR_QUESTION_ENTRIES = 0x7CA;
constexpr std::uint32_t STR_ONE_FILE = 0x7CC;
constexpr std::uint32_t STR_FILES = 0x7CD;
constexpr std::uint32_t STR_ONE_FOLDER = 0x7CE;
constexpr std::uint32_t STR_FOLDERS = 0x7CF;
constexpr std::uint32_t STR_DELETING = 0x7D3;

std::string countText(std::size_t count, std::uint32_t one, std::uint32_t many) {
    return fillIn(loadString(count == 1 ? one : many), {std::to_string(count)});
}

std::size_t pickedCount(const std::vector<BatchEntry>& entries, bool directories) {
    std::size_t count = 0;
    for (const BatchEntry& entry : entries) {
        count += (entry.directory && !entry.link) == directories ? 1 : 0;
    }
    return count;
}

} // namespace

std::string treeDeleteQuestion(const std::vector<BatchEntry>& entries, std::size_t files,
                               std::size_t folders) {
    const std::string fileText = countText(files, STR_ONE_FILE, STR_FILES);
    const std::string folderText = countText(folders, STR_ONE_FOLDER, STR_FOLDERS);
    if (entries.size() == 1) {
        return fillIn(loadString(STR_QUESTION_ONE_FOLDER),
                      {entries.front().name, fileText, folderText});
    }
    return fillIn(loadString(STR_QUESTION_ENTRIES),
                  {std::to_string(entries.size()), fileText, folderText});
}

TreeDeleteResult deleteRemoteTrees(MainWindowData* data, WorkerScope& scope, const HostFields& host,
                                   const std::string& directory,
                                   const std::vector<BatchEntry>& entries,
                                   const std::optional<BatchFailure>& refusedAsEmpty) {
    const CancelWatch cancel;
    RemoteWalkSettings settings;
    settings.login = {host.hostName, host.userId, host.password, host.account};
    settings.data = data;
    settings.cancelled = [cancel, data] { return cancel.requested() || data->Closing.load() != 0; };
    std::string root;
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
    const std::size_t files = tree.files.size() - pickedCount(entries, false);
    const std::size_t folders = tree.directories.size() - pickedCount(entries, true);
    if (refusedAsEmpty && files == 0 && folders == 0) {
        scope.failFtp(refusedAsEmpty->error, refusedAsEmpty->reply);
        return TreeDeleteResult::Failed;
    }
    const std::string question = treeDeleteQuestion(entries, files, folders);
    bool yes = false;
    platform::onWindowThread(
        [&] { yes = confirmedText(data, processValues().ClientWindow, question); });
    if (!yes) {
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
