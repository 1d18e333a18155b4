#pragma once
// Where the four panes and their frames stand in the client window: a 2 x 2 grid,
// the left column a third of the width and each column's rows half its height
// until the user drags the borders between them. Origin at the lower left.

#include "platform/messages.h"
#include "platform/profile.h"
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

// Where the borders between the panes stand, in thousandths: the column border
// of the client's width, each column's row border of its height (from the top).
struct PaneSplits {
    int column = 333;
    int leftRow = 500;
    int rightRow = 500;
    bool operator==(const PaneSplits&) const = default;
};

// The borders are this wide: the gap between two panes that the pointer takes.
inline constexpr int SplitterWidth = 4;

// The cells of a client of that size, the borders as the splits put them.
PaneLayout computeLayout(int width, int height, const PaneSplits& splits = {});

// The border at a point of the client, if any.
enum class Splitter { None, Column, LeftRow, RightRow };
Splitter splitterAt(int x, int y, int width, int height, const PaneSplits& splits);

struct MainWindowData;

// Moves the eight windows to the layout of the client's current size and the
// user's splits, unless the toolkit's layout word is set.
void layoutPanes(MainWindowData* data, platform::WindowHandle client);

// The splits the profile kept, or the default ones; and the ones in use now.
void loadPaneSplits(const platform::Profile* profile);
const PaneSplits& paneSplits();

// The pointer over the client between the panes (WM_CONTROLPOINTER,
// WM_BUTTON1DOWN, WM_MOUSEMOVE, WM_BUTTON1UP): a border is dragged, the panes
// follow, and the profile keeps where it was let go.
platform::MsgParam onClientPointer(MainWindowData* data, platform::WindowHandle client,
                                   platform::MsgId id, platform::MsgParam mp1);
