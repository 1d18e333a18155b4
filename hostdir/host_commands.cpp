#include "hostdir/host_commands.h"
#include "shell/command_ids.h"

#include "hostdir/host_dialogs.h"
#include "hostdir/host_lookup.h"
#include "local/local_navigation.h"
#include "local/local_strings.h"
#include "platform/dialog.h"
#include "platform/toolkit.h"
#include "shell/confirm.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

namespace {

void openDialog(MainWindowData* data, std::uint32_t command, std::uint32_t templateId,
                platform::DialogProc proc) {
    data->HostDialogMode = command;
    platform::dialogBox(processValues().FrameWindow, proc, processValues().ResourceModule,
                        templateId, data);
}

} // namespace

void newHostGroup(MainWindowData* data) {
    // A group stands only in a group: on a host it goes into the host's group.
    if (enclosingGroup(selectedHostRecord(data->HostTree))) {
        openDialog(data, CMD_NEW_GROUP, DLG_GROUP, groupDialogProc);
    } else {
        setStatusText(STATUS_LOCAL, loadString(STR_NEW_GROUP_NEEDS_GROUP));
    }
}

void editHostEntry(MainWindowData* data) {
    const HostRecord* entry = selectedHostRecord(data->HostTree);
    if (!entry) {
        return;
    }
    if (entry->kind == HOST_SUBGROUP) {
        openDialog(data, CMD_EDIT_HOST_ENTRY, DLG_GROUP, groupDialogProc);
    } else {
        openDialog(data, CMD_EDIT_HOST_ENTRY, DLG_HOST, hostDialogProc);
    }
}

void newHost(MainWindowData* data) {
    if (selectedHostRecord(data->HostTree)) {
        openDialog(data, CMD_NEW_HOST, DLG_HOST, hostDialogProc);
    }
}

void deleteHostEntry(MainWindowData* data) {
    HostRecord* entry = selectedHostRecord(data->HostTree);
    // Top-level groups are never deleted (the context menu does not offer it either):
    // no command makes one again.
    if (!entry) {
        return;
    }
    if (entry->kind == HOST_TOP_GROUP) {
        setStatusText(STATUS_LOCAL, loadString(STR_TOP_GROUP_STAYS));
        return;
    }
    if (!confirmed(data, processValues().FrameWindow, STR_DELETE_HOST_ENTRY)) {
        return;
    }
    // Workers go on changing the tree while a question is open (a reload frees
    // every entry), so the entry is deleted only when it is still the selected
    // one; the old pointer is compared, never followed.
    if (selectedHostRecord(data->HostTree) != entry) {
        return;
    }
    data->HostTree->removeRecord(entry);
}

void openHost(MainWindowData* data) {
    const HostRecord* entry = selectedHostRecord(data->HostTree);
    if (!entry || entry->kind != HOST_ENTRY) {
        return;
    }
    // A host without a local directory, or one whose directory is not there,
    // still opens on the server's side.
    if (!entry->localDir.empty() && !goToLocalDirectory(data, entry->localDir)) {
        setStatusText(STATUS_LOCAL, loadString(STR_LOCAL_DIRECTORY_MISSING) + entry->localDir);
    }
    postToClient(UM_REFRESH, VIEW_REMOTE_FILES);
}

void setHostLocalDirectory(MainWindowData* data) {
    const auto* dir = dynamic_cast<const LocalDirRecord*>(
        data->LocalTree ? data->LocalTree->firstSelected() : nullptr);
    if (!dir) {
        return;
    }
    HostRecord* entry = selectedHostRecord(data->HostTree);
    if (!entry) {
        return;
    }
    // A path that does not fit the field is refused rather than cut into another path.
    if ((dir->kind() == LOCAL_DRIVE || dir->kind() == LOCAL_DIRECTORY) &&
        entry->kind == HOST_ENTRY && dir->path().size() <= HostTextLimit) {
        entry->localDir = dir->path();
    }
}
