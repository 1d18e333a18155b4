/*
 * Sets permission bits on the server for the rows chosen in the remote list, and shows or hides
 * the list's permissions column through the profile. The dialog keeps its octal field and nine
 * boxes in step both ways. On OK, startFromDialog captures the listed login, the chosen rows and
 * the mode into a ModeJob, queues it under a mutex and starts a worker. On the worker, setModes
 * takes the oldest job, enters the directory and changes each target in order. It updates a row on
 * the window thread only while that row still resolves and has the same name.
 */
#include "remote/remote_permissions.h"

#include "ftp/ftp_library.h"
#include "local/columns.h"
#include "local/records.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/profile.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "remote/directory_cache.h"
#include "remote/ftp_login.h"
#include "remote/remote_listing.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/dialog_header.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Profile key under AppName: a stored "0" hides the column, and any other value, or none, shows
// it.
constexpr char ColumnKey[] = "RemoteFilesPermissionsColumn";

// The reference lets the worker find the row again after the list may have changed; the name is
// what goes to the server and what the row must still carry when the result comes back.
struct Target {
    platform::RecordRef record;
    std::string name;
};

// The bits for the rows the user chose, in the listed directory, taken on the
// window thread when OK was pressed.
struct ModeJob {
    HostFields host;
    std::vector<Target> targets;
    std::uint32_t mode = 0;
};

// Guards g_jobs, because the window thread pushes jobs while workers pop them; a worker that finds
// the queue empty does nothing.
std::mutex g_jobsMutex;
std::deque<ModeJob> g_jobs; // one per started worker, taken in order

// The rows the dialog acts on: files and directories, not the way up.
std::vector<FileRecord*> chosenRows(const platform::Container* files) {
    std::vector<FileRecord*> rows;
    for (platform::ContainerRecord* record : files->selectedRecords()) {
        // Records that are not file rows are skipped, and the parent row is left out so that ".."
        // never gets a mode change.
        if (auto* row = dynamic_cast<FileRecord*>(record); row && !row->isParentRow()) {
            rows.push_back(row);
        }
    }
    return rows;
}

void setModes(MainWindowData* data) {
    ModeJob job;
    {
        std::lock_guard guard(g_jobsMutex);
        if (g_jobs.empty()) {
            return;
        }
        // The job is moved out under the lock, so the FTP calls below run without holding it.
        job = std::move(g_jobs.front());
        g_jobs.pop_front();
    }
    WorkerScope scope(data, STATUS_FTP, STR_SETTING_PERMISSIONS);
    const FtpLogin login = loginOf(job.host);
    scope.setLogHost(login.host);
    // The status shows the first name while the directory is entered; startFromDialog never queues
    // a job without targets.
    scope.begin(job.targets.empty() ? std::string() : job.targets.front().name);
    // The mode change is sent with bare names, so the listed directory must be entered first; if
    // that fails, no target is touched.
    if (enterRemoteDirectory(login.host, login.userId, login.password, login.account,
                             job.host.remoteDir, data) != 0) {
        scope.failFtp(ftpErrorCode());
        return;
    }
    for (const Target& target : job.targets) {
        scope.begin(target.name);
        if (ftpChangeMode(login.host, login.userId, login.password, login.account, target.name,
                          job.mode) != 0) {
            scope.failFtp(ftpErrorCode());
            return; // the first refusal stops the rest, as a deletion does
        }
        scope.succeed();
        // Runs on the window thread with the worker waiting. The name check keeps a relisted row
        // that reuses the record from taking another entry's bits.
        platform::onWindowThread([&] {
            if (auto* row = dynamic_cast<FileRecord*>(data->RemoteFiles->resolve(target.record));
                row && row->name == target.name) {
                row->setMode(job.mode);
                data->RemoteFiles->invalidate();
            }
        });
    }
}

// Box 0 gives 0400 (owner read) and box 8 gives 01 (others execute), following the box ids' order.
std::uint32_t boxBit(int box) {
    return 0400u >> box;
}

std::string octalText(std::uint32_t mode) {
    char text[8];
    // A fourth digit appears only when special bits are set: 04755 prints "4755", 0644 prints
    // "644". The mask keeps at most four digits in the buffer.
    std::snprintf(text, sizeof text, mode > 0777 ? "%04o" : "%03o", mode & 07777);
    return text;
}

void showBoxes(platform::Dialog* dialog, std::uint32_t mode) {
    for (int box = 0; box < 9; ++box) {
        dialog->setChecked(ID_PERMISSIONS_FIRST_BOX + static_cast<std::uint32_t>(box),
                           (mode & boxBit(box)) != 0);
    }
}

// A box changed: the octal value takes the boxes, keeping the special bits it had.
void octalFromBoxes(platform::Dialog* dialog) {
    // Special bits come from the field's current text, and invalid text counts as none. With
    // "4755" and owner execute cleared, the field becomes "4655".
    const std::uint32_t special =
        parseOctalMode(dialog->controlText(ID_PERMISSIONS_OCTAL)).value_or(0) & 07000;
    std::uint32_t mode = special;
    for (int box = 0; box < 9; ++box) {
        if (dialog->isChecked(ID_PERMISSIONS_FIRST_BOX + static_cast<std::uint32_t>(box))) {
            mode |= boxBit(box);
        }
    }
    dialog->setControlText(ID_PERMISSIONS_OCTAL, octalText(mode));
    // The boxes always make a valid value, so OK comes back even if the field held invalid text
    // before.
    dialog->enableControl(platform::DID_OK, true);
}

// The octal value changed: the boxes follow a valid one; OK waits for one.
void boxesFromOctal(platform::Dialog* dialog) {
    const std::optional<std::uint32_t> mode =
        parseOctalMode(dialog->controlText(ID_PERMISSIONS_OCTAL));
    if (mode) {
        showBoxes(dialog, *mode);
    }
    // Text such as "8", "" or "12345" disables OK, and the boxes keep the last valid value.
    dialog->enableControl(platform::DID_OK, mode.has_value());
}

void startFromDialog(platform::Dialog* dialog, MainWindowData* data) {
    const std::optional<std::uint32_t> mode =
        parseOctalMode(dialog->controlText(ID_PERMISSIONS_OCTAL));
    const std::optional<ListedRemoteDirectory>& listed = listedRemoteDirectory();
    // The rows and directory are read again at OK time; if nothing is listed any more, nothing
    // starts.
    if (!mode || !listed) {
        return;
    }
    ModeJob job{listed->fields, {}, *mode};
    for (FileRecord* row : chosenRows(data->RemoteFiles)) {
        job.targets.push_back({row, row->name});
    }
    if (job.targets.empty()) {
        return;
    }
    {
        std::lock_guard guard(g_jobsMutex);
        g_jobs.push_back(std::move(job));
    }
    // Each push is paired with one worker start, so queued jobs and workers stay equal in number.
    startWorker(setModes, data);
}

} // namespace

std::optional<std::uint32_t> parseOctalMode(std::string_view text) {
    if (text.empty() || text.size() > 4) {
        return std::nullopt;
    }
    std::uint32_t mode = 0;
    for (const char c : text) {
        if (c < '0' || c > '7') {
            return std::nullopt;
        }
        // Each digit shifts the value three bits: "755" gives (7·8+5)·8+5 = 493 = 0755. Four
        // digits cap the value at 07777.
        mode = mode * 8 + static_cast<std::uint32_t>(c - '0');
    }
    return mode;
}

void remotePermissionsCommand(MainWindowData* data) {
    // Opens nothing without a listing or with only the parent row selected.
    if (!listedRemoteDirectory() || chosenRows(data->RemoteFiles).empty()) {
        return;
    }
    const ProcessValues& values = processValues();
    platform::dialogBox(values.FrameWindow, remotePermissionsDialogProc, values.ResourceModule,
                        DLG_REMOTE_PERMISSIONS, data);
}

bool permissionsColumnShown() {
    const platform::Profile* profile = processValues().Profile;
    const std::optional<std::string> value =
        profile ? profile->queryString(AppName, ColumnKey) : std::nullopt;
    // A missing profile or key counts as shown.
    return !value || *value != "0";
}

void togglePermissionsColumn(MainWindowData* data) {
    // The new state is the inverse of the stored one. It is written before the columns are rebuilt
    // with the full remote count or the plain file count of the same table.
    const bool shown = !permissionsColumnShown();
    if (platform::Profile* profile = processValues().Profile) {
        profile->writeString(AppName, ColumnKey, shown ? "1" : "0");
    }
    platform::ToolkitSetColumns(data->RemoteFiles, processValues().ResourceModule,
                                remoteFileColumns,
                                shown ? REMOTE_FILE_COLUMN_COUNT : FILE_COLUMN_COUNT);
    if (data->Menu) {
        data->Menu->setItemChecked(CMD_PERMISSIONS_COLUMN, shown, true);
    }
}

platform::MsgParam remotePermissionsDialogProc(platform::WindowHandle window, platform::MsgId id,
                                               platform::MsgParam mp1, platform::MsgParam mp2) {
    auto* dialog = dynamic_cast<platform::Dialog*>(window);
    if (!dialog) {
        return 0;
    }
    switch (id) {
    case platform::WM_INITDLG: {
        const MainWindowDialogData* own = startMainWindowDialog(dialog, platform::DID_OK, mp2);
        const platform::MsgParam result = platform::ToolkitDefDlgProc(window, id, mp1, mp2);
        // The bits of the first chosen row the listing told, else the usual ones.
        std::uint32_t mode = 0644;
        // Without main window data, the dialog opens with 0644.
        if (own->data) {
            for (const FileRecord* row : chosenRows(own->data->RemoteFiles)) {
                if (row->modeKnown()) {
                    mode = row->mode();
                    break;
                }
            }
        }
        dialog->setControlText(ID_PERMISSIONS_OCTAL, octalText(mode));
        showBoxes(dialog, mode);
        return result;
    }
    case platform::WM_CONTROL: {
        // The low word of mp1 is the control id and the high word is the notification code.
        const auto control = static_cast<std::uint32_t>(mp1 & 0xFFFF);
        const auto code = static_cast<std::uint16_t>(mp1 >> 16);
        if (control == ID_PERMISSIONS_OCTAL && code == platform::EN_CHANGE) {
            boxesFromOctal(dialog);
        } else if (control >= ID_PERMISSIONS_FIRST_BOX && control < ID_PERMISSIONS_FIRST_BOX + 9 &&
                   code == platform::BN_CLICKED) {
            octalFromBoxes(dialog);
        }
        break;
    }
    case platform::WM_COMMAND:
        // The job is queued before OK gets its default processing. A missing mode or listing makes
        // startFromDialog return without starting anything.
        if ((mp1 & 0xFFFF) == platform::DID_OK) {
            const auto* own = static_cast<const MainWindowDialogData*>(dialog->userPointer());
            if (own && own->data) {
                startFromDialog(dialog, own->data);
            }
        }
        break;
    default:
        break;
    }
    // Every message except WM_INITDLG, which returns its own result above, also reaches the
    // default procedure.
    return platform::ToolkitDefDlgProc(window, id, mp1, mp2);
}
