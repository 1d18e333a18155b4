#include "ui/layout.h"

#include "shell/main_window_data.h"

namespace {

// A container lies one pixel inside its frame on every side.
platform::Rect inset(const platform::Rect& cell) {
    return {cell.x + 1, cell.y + 1, cell.cx - 2, cell.cy - 2};
}

} // namespace

PaneLayout computeLayout(int width, int height) {
    const int w = width / 3;
    const int h = height / 2;
    PaneLayout layout;
    layout.hostTreeFrame = {0, h, w, h};
    layout.localTreeFrame = {0, 0, w, h};
    layout.remoteFilesFrame = {w, h, 2 * w, h};
    layout.localFilesFrame = {w, 0, 2 * w, h};
    layout.hostTree = inset(layout.hostTreeFrame);
    layout.localTree = inset(layout.localTreeFrame);
    layout.remoteFiles = inset(layout.remoteFilesFrame);
    layout.localFiles = inset(layout.localFilesFrame);
    return layout;
}

void layoutPanes(MainWindowData* data, platform::WindowHandle client) {
    if (!data || !client || (data->LayoutLock && *data->LayoutLock != 0) || !data->HostTree) {
        return;
    }
    const platform::Rect size = client->rect();
    const PaneLayout layout = computeLayout(size.cx, size.cy);
    data->HostTreeFrame->setRect(layout.hostTreeFrame);
    data->HostTree->setRect(layout.hostTree);
    data->LocalTreeFrame->setRect(layout.localTreeFrame);
    data->LocalTree->setRect(layout.localTree);
    data->RemoteFilesFrame->setRect(layout.remoteFilesFrame);
    data->RemoteFiles->setRect(layout.remoteFiles);
    data->LocalFilesFrame->setRect(layout.localFilesFrame);
    data->LocalFiles->setRect(layout.localFiles);
}
