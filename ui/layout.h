#pragma once
// Where the four panes and their frames stand in the client window: a 2 x 2 grid,
// the left column a third of the width, origin at the lower left.

#include "platform/window.h"

struct PaneLayout {
    platform::Rect hostTreeFrame;
    platform::Rect hostTree;
    platform::Rect localTreeFrame;
    platform::Rect localTree;
    platform::Rect remoteFilesFrame;
    platform::Rect remoteFiles;
    platform::Rect localFilesFrame;
    platform::Rect localFiles;
};

// Cells from integer divisions of the client's width by 3 and height by 2; the
// pixels beyond the cells at the right and top edges stay uncovered.
PaneLayout computeLayout(int width, int height);

struct MainWindowData;

// Moves the eight windows to the layout of the client's current size, unless the
// toolkit's layout word is set.
void layoutPanes(MainWindowData* data, platform::WindowHandle client);
