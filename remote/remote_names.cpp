#include "remote/remote_names.h"

#include "ftp/ftp_library.h"
#include "hostdir/host_lookup.h"
#include "local/records.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "remote/directory_cache.h"
#include "remote/ftp_login.h"
#include "remote/listing_parser.h"
#include "remote/remote_listing.h"
#include "remote/remote_strings.h"
#include "shell/dialog_header.h"
#include "shell/directory_path.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace {

// What a worker is to do: make `to` in the host's directory (no `from`), or
// rename `from` there to `to`. Taken on the window thread when the user asked,
// so a selection changed meanwhile does not change where it happens.
struct NameJob {
    HostFields host;
    platform::RecordRef record; // the renamed row
    std::string from;
    std::string to;
    bool directory = false;
};

std::mutex g_jobsMutex;
std::deque<NameJob> g_jobs; // one per started worker, taken in order

void runNameJob(MainWindowData* data);

void startJob(MainWindowData* data, NameJob job) {
    {
        std::lock_guard guard(g_jobsMutex);
        g_jobs.push_back(std::move(job));
    }
    startWorker(runNameJob, data);
}

std::optional<NameJob> takeJob() {
    std::lock_guard guard(g_jobsMutex);
    if (g_jobs.empty()) {
        return std::nullopt;
    }
    NameJob job = std::move(g_jobs.front());
    g_jobs.pop_front();
    return job;
}

// A renamed directory's entries in the host tree, and those below it, name
// the new path; an entry the listing added shows the new name.
void followRenamedDirectory(platform::Container* tree, platform::ContainerRecord* parent,
                            const NameJob& job, const std::string& oldPath,
                            const std::string& newPath) {
    for (platform::ContainerRecord* child = tree->firstChild(parent); child;
         child = tree->nextRecord(child)) {
        if (HostRecord* entry = asHostRecord(child);
            entry && entry->kind == HOST_ENTRY && sameLogin(*entry, job.host)) {
            if (entry->remoteDir == oldPath) {
                entry->remoteDir = newPath;
                if (entry->autoAdded != 0 && entry->name == job.from) {
                    entry->name = job.to;
                }
            } else if (entry->remoteDir.starts_with(oldPath + "/") &&
                       newPath.size() + entry->remoteDir.size() - oldPath.size() <= HostTextLimit) {
                entry->remoteDir = newPath + entry->remoteDir.substr(oldPath.size());
            }
        }
        followRenamedDirectory(tree, child, job, oldPath, newPath);
    }
}

// Window thread: the row, while the list still shows it, takes its new name
// and the place that name sorts to.
void followRename(MainWindowData* data, const NameJob& job) {
    auto* row = dynamic_cast<FileRecord*>(data->RemoteFiles->resolve(job.record));
    if (row && row->name == job.from) {
        row->name = job.to;
        data->RemoteFiles->invalidate();
    }
    if (job.directory) {
        followRenamedDirectory(data->HostTree, nullptr, job,
                               remoteSubdirectoryPath(job.host.remoteDir, job.from),
                               remoteSubdirectoryPath(job.host.remoteDir, job.to));
        data->HostTree->invalidate();
    }
}

void runNameJob(MainWindowData* data) {
    const std::optional<NameJob> job = takeJob();
    if (!job) {
        return;
    }
    const bool making = job->from.empty();
    WorkerScope scope(data, STATUS_FTP,
                      making ? STR_MAKING_REMOTE_DIRECTORY : STR_RENAMING_REMOTE_ENTRY);
    scope.begin(making ? job->to : job->from);
    const FtpLogin login = loginOf(job->host);
    scope.setLogHost(login.host);
    int result = enterRemoteDirectory(login.host, login.userId, login.password, login.account,
                                      job->host.remoteDir, data);
    if (result == 0) {
        result = making
                     ? ftpMakeDir(login.host, login.userId, login.password, login.account, job->to)
                     : ftpRename(login.host, login.userId, login.password, login.account, job->from,
                                 job->to);
    }
    if (result != 0) {
        scope.failFtp(ftpErrorCode());
        return;
    }
    scope.succeed();
    if (making) {
        // The listing puts the new directory into the list and the tree.
        listRemoteDirectory(data);
        return;
    }
    platform::onWindowThread([&] { followRename(data, *job); });
}

void refuseName(platform::WindowHandle owner, std::uint32_t why) {
    platform::ToolkitMessageBox(owner, processValues().ResourceModule, STR_TITLE, why,
                                platform::MB_OK | platform::MB_ERROR);
}

// Most servers let RNTO replace what has the new name: a row of the list with
// that name is never replaced unasked.
bool isListedName(const platform::Container* files, std::string_view name) {
    for (const platform::ContainerRecord* record : files->topLevelRecords()) {
        if (record->text() == name) {
            return true;
        }
    }
    return false;
}

// The one selected row of the remote list that can take a new name.
FileRecord* renamableSelection(const platform::Container* files) {
    const std::vector<platform::ContainerRecord*> selected = files->selectedRecords();
    auto* row = selected.size() == 1 ? dynamic_cast<FileRecord*>(selected.front()) : nullptr;
    return row && !row->isParentRow() ? row : nullptr;
}

std::uint32_t entryOf(const platform::Dialog* dialog) {
    return dialog->templateId() == DLG_RENAME_REMOTE ? ID_RENAME_REMOTE_NAME
                                                     : ID_NEW_REMOTE_DIRECTORY_NAME;
}

// Rename starts from the row's name as it is.
void fillRenamedName(platform::Dialog* dialog, MainWindowData* data) {
    if (dialog->templateId() == DLG_RENAME_REMOTE) {
        if (const FileRecord* row = renamableSelection(data->RemoteFiles)) {
            dialog->setControlText(ID_RENAME_REMOTE_NAME, row->name);
        }
    }
}

// OK: starts the job; false (the dialog stays open) for a name that is none.
bool acceptName(platform::Dialog* dialog, MainWindowData* data) {
    const std::string name = dialog->controlText(entryOf(dialog));
    if (dialog->templateId() == DLG_RENAME_REMOTE) {
        FileRecord* row = renamableSelection(data->RemoteFiles);
        if (!row) {
            return true; // the row left the list meanwhile: nothing to rename
        }
        return name == row->name || renameRemoteRow(data, row, name, dialog);
    }
    const HostRecord* entry = selectedHostRecord(data->HostTree);
    if (!entry || entry->kind != HOST_ENTRY) {
        return true;
    }
    if (!isAcceptableRemoteName(name) ||
        remoteSubdirectoryPath(entry->remoteDir, name).size() > HostTextLimit) {
        refuseName(dialog, STR_NOT_A_REMOTE_NAME);
        return false;
    }
    startJob(data, NameJob{entry->fields(), {}, {}, name, true});
    return true;
}

void openDialog(MainWindowData* data, std::uint32_t templateId) {
    const ProcessValues& values = processValues();
    platform::dialogBox(values.FrameWindow, remoteNameDialogProc, values.ResourceModule, templateId,
                        data);
}

} // namespace

void newRemoteDirectoryCommand(MainWindowData* data) {
    const HostRecord* entry = selectedHostRecord(data->HostTree);
    if (entry && entry->kind == HOST_ENTRY) {
        openDialog(data, DLG_NEW_REMOTE_DIRECTORY);
    }
}

void renameRemoteCommand(MainWindowData* data) {
    if (listedRemoteDirectory() && renamableSelection(data->RemoteFiles)) {
        openDialog(data, DLG_RENAME_REMOTE);
    }
}

bool renameRemoteRow(MainWindowData* data, platform::ContainerRecord* record,
                     std::string_view newName) {
    return renameRemoteRow(data, record, newName, processValues().FrameWindow);
}

bool renameRemoteRow(MainWindowData* data, platform::ContainerRecord* record,
                     std::string_view newName, platform::WindowHandle owner) {
    const auto* row = dynamic_cast<const FileRecord*>(record);
    const std::optional<ListedRemoteDirectory>& listed = listedRemoteDirectory();
    if (!row || row->isParentRow() || !listed || newName == row->name) {
        return false;
    }
    // One name of the listed directory, as the listing would show it: nothing
    // that reads as a path, and no line break that would end the command.
    if (!isAcceptableRemoteName(newName)) {
        refuseName(owner, STR_NOT_A_REMOTE_NAME);
        return false;
    }
    if (isListedName(data->RemoteFiles, newName)) {
        refuseName(owner, STR_REMOTE_NAME_TAKEN);
        return false;
    }
    startJob(data,
             NameJob{listed->fields, record, row->name, std::string(newName), row->directory});
    return true;
}

platform::MsgParam remoteNameDialogProc(platform::WindowHandle window, platform::MsgId id,
                                        platform::MsgParam mp1, platform::MsgParam mp2) {
    static constexpr EntryDialog kind{entryOf, acceptName, fillRenamedName};
    return entryDialogProc(kind, window, id, mp1, mp2);
}
