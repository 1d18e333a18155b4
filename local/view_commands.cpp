/*
 * Turns main-window commands into calls on the panes: the local and host trees collapse or expand
 * as a whole, and the local and remote file lists have every record selected or deselected through
 * one shared helper. The frame command passes the frame window from the process values to the
 * platform.
 */
#include "local/view_commands.h"

#include "local/records.h"
#include "platform/toolkit.h"
#include "shell/process_values.h"

namespace {

// Visits every record in item order, whatever its emphasis is already. The way
// up is no entry of the directory: selecting all leaves it out.
void setEmphasisOfAll(platform::Container* container, bool selected) {
    // A list that does not exist yet does nothing.
    if (!container) {
        return;
    }
    for (platform::ContainerRecord* record = container->firstRecord(); record;
         record = container->nextRecord(record)) {
        const FileRecord* row = asDirectoryRow(record);
        // Deselecting clears every record, the parent row included. Selecting skips only a row
        // that asDirectoryRow recognises as the parent row, and it still selects records that are
        // not directory rows at all.
        if (!selected || !row || !row->isParentRow()) {
            container->setSelected(record, selected);
        }
    }
}

} // namespace

void collapseLocalTree(MainWindowData* data) {
    data->LocalTree->collapseTree();
}
void collapseHostTree(MainWindowData* data) {
    data->HostTree->collapseTree();
}
void expandLocalTree(MainWindowData* data) {
    data->LocalTree->expandTree();
}
void expandHostTree(MainWindowData* data) {
    data->HostTree->expandTree();
}
void selectAllLocalFiles(MainWindowData* data) {
    setEmphasisOfAll(data->LocalFiles, true);
}
void deselectAllLocalFiles(MainWindowData* data) {
    setEmphasisOfAll(data->LocalFiles, false);
}
void selectAllRemoteFiles(MainWindowData* data) {
    setEmphasisOfAll(data->RemoteFiles, true);
}
void deselectAllRemoteFiles(MainWindowData* data) {
    setEmphasisOfAll(data->RemoteFiles, false);
}
void frameServiceCommand(MainWindowData*) {
    platform::FrameServiceCommand(processValues().FrameWindow);
}
