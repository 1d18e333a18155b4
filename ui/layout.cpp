/*
 * Places the four panes and their frames from the client size and three splits in thousandths, and
 * lets the user drag the borders between them. The splits and the drag state live at file scope on
 * the window thread. loadPaneSplits resets them and reads them from the profile. onClientPointer
 * starts a drag on button down, moves the border and lays the panes out again on each move, then
 * settles it and writes the splits back on button up. computeLayout and splitterAt both turn
 * splits into pixels through borderAt, so the hit zone and the drawn gap agree.
 */
#include "ui/layout.h"

#include "shell/main_window_data.h"
#include "shell/process_values.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* KeyPaneSplits = "PaneSplits";
// A pane is never dragged smaller than this, nor a split past these thousandths.
constexpr int SmallestPane = 40;
constexpr int FewestThousandths = 100;
constexpr int MostThousandths = 900;
// A border's gap reaches Half = 2 pixels to each side of its position.
constexpr int Half = SplitterWidth / 2;

PaneSplits g_splits;                  // window thread
Splitter g_dragging = Splitter::None; // the border the user holds

// A container lies one pixel inside its frame on every side.
platform::Rect inset(const platform::Rect& cell) {
    return {cell.x + 1, cell.y + 1, cell.cx - 2, cell.cy - 2};
}

// Where a border stands along a length: its thousandths of it, kept clear of
// both ends when there is room for that.
int borderAt(int length, int thousandths) {
    // Computed in 64 bits so length times thousandths cannot overflow; 900 wide at 333 gives 299.
    const int at = static_cast<int>(static_cast<long long>(length) * thousandths / 1000);
    // Below 2 * 40 + 4 = 84 pixels the clamp's low bound would pass its high one, so the raw
    // position is returned.
    if (length < 2 * SmallestPane + SplitterWidth) {
        return at;
    }
    // For example, 300 wide at 100 thousandths gives 30, which is raised to 40 + 2 = 42.
    return std::clamp(at, SmallestPane + Half, length - SmallestPane - Half);
}

// The row border of a column, from the lower edge.
int rowBorder(int height, int thousandthsFromTop) {
    // Splits count from the top but y grows from the lower edge: height 600 at 250 thousandths
    // puts the border 450 up.
    return height - borderAt(height, thousandthsFromTop);
}

// A zero or negative length yields 100; otherwise, for example, 250 of 1000 gives 250, and results
// are held within 100 to 900.
int thousandths(int position, int length) {
    if (length <= 0) {
        return FewestThousandths;
    }
    const int value = static_cast<int>(static_cast<long long>(position) * 1000 / length);
    return std::clamp(value, FewestThousandths, MostThousandths);
}

// The border the user holds, moved to the pointer.
void dragTo(int x, int y, const platform::Rect& size) {
    switch (g_dragging) {
    case Splitter::Column:
        g_splits.column = thousandths(x, size.cx);
        break;
    case Splitter::LeftRow:
        // size.cy - y is the distance from the top, which is the direction the row splits count
        // in.
        g_splits.leftRow = thousandths(size.cy - y, size.cy);
        break;
    case Splitter::RightRow:
        g_splits.rightRow = thousandths(size.cy - y, size.cy);
        break;
    case Splitter::None:
        break;
    }
}

void saveSplits() {
    if (platform::Profile* profile = processValues().Profile) {
        char text[48];
        // Three ints of at most 11 characters each, plus two spaces and the terminator, fit in 48.
        std::snprintf(text, sizeof text, "%d %d %d", g_splits.column, g_splits.leftRow,
                      g_splits.rightRow);
        profile->writeString(AppName, KeyPaneSplits, text);
    }
}

} // namespace

PaneLayout computeLayout(int width, int height, const PaneSplits& splits) {
    const int column = borderAt(width, splits.column);
    const int left = rowBorder(height, splits.leftRow);
    const int right = rowBorder(height, splits.rightRow);
    const int rightX = column + Half;
    PaneLayout layout;
    // With the defaults at 900 x 600, the local tree frame is {0, 0, 297, 298} and the host tree
    // frame above it is {0, 302, 297, 298}.
    layout.localTreeFrame = {0, 0, column - Half, left - Half};
    layout.hostTreeFrame = {0, left + Half, column - Half, height - left - Half};
    layout.localFilesFrame = {rightX, 0, width - rightX, right - Half};
    layout.remoteFilesFrame = {rightX, right + Half, width - rightX, height - right - Half};
    layout.hostTree = inset(layout.hostTreeFrame);
    layout.localTree = inset(layout.localTreeFrame);
    layout.remoteFiles = inset(layout.remoteFilesFrame);
    layout.localFiles = inset(layout.localFilesFrame);
    return layout;
}

Splitter splitterAt(int x, int y, int width, int height, const PaneSplits& splits) {
    const int column = borderAt(width, splits.column);
    // The hit zone is the same four pixels, column - 2 up to column + 1, that the gap occupies.
    if (x >= column - Half && x < column + Half) {
        return Splitter::Column;
    }
    // Only the row border of the column the point lies in is tested; a point in the column gap has
    // already returned.
    const bool inLeft = x < column;
    const int row = rowBorder(height, inLeft ? splits.leftRow : splits.rightRow);
    if (y >= row - Half && y < row + Half) {
        return inLeft ? Splitter::LeftRow : Splitter::RightRow;
    }
    return Splitter::None;
}

void layoutPanes(MainWindowData* data, platform::WindowHandle client) {
    // Returns early with no data or client, while the layout word is nonzero, or when there is no
    // host tree yet.
    if (!data || !client || (data->LayoutLock && *data->LayoutLock != 0) || !data->HostTree) {
        return;
    }
    const platform::Rect size = client->rect();
    const PaneLayout layout = computeLayout(size.cx, size.cy, g_splits);
    data->HostTreeFrame->setRect(layout.hostTreeFrame);
    data->HostTree->setRect(layout.hostTree);
    data->LocalTreeFrame->setRect(layout.localTreeFrame);
    data->LocalTree->setRect(layout.localTree);
    data->RemoteFilesFrame->setRect(layout.remoteFilesFrame);
    data->RemoteFiles->setRect(layout.remoteFiles);
    data->LocalFilesFrame->setRect(layout.localFilesFrame);
    data->LocalFiles->setRect(layout.localFiles);
}

void loadPaneSplits(const platform::Profile* profile) {
    // Reset first, so a missing or malformed entry leaves the defaults and no drag in progress.
    g_splits = {};
    g_dragging = Splitter::None;
    const std::optional<std::string> text =
        profile ? profile->queryString(AppName, KeyPaneSplits) : std::nullopt;
    PaneSplits stored;
    if (text && std::sscanf(text->c_str(), "%d %d %d", &stored.column, &stored.leftRow,
                            &stored.rightRow) == 3) {
        for (int* value : {&stored.column, &stored.leftRow, &stored.rightRow}) {
            *value = std::clamp(*value, FewestThousandths, MostThousandths);
        }
        g_splits = stored;
    }
}

const PaneSplits& paneSplits() {
    return g_splits;
}

platform::MsgParam onClientPointer(MainWindowData* data, platform::WindowHandle client,
                                   platform::MsgId id, platform::MsgParam mp1) {
    const platform::Rect size = client->rect();
    const int x = platform::pointerX(mp1);
    const int y = platform::pointerY(mp1);
    const Splitter under = splitterAt(x, y, size.cx, size.cy, g_splits);
    switch (id) {
    case platform::WM_CONTROLPOINTER: {
        // While dragging, the pointer keeps the dragged border's shape even after it leaves the
        // gap.
        const Splitter shown = g_dragging != Splitter::None ? g_dragging : under;
        if (shown == Splitter::Column) {
            return platform::POINTER_SIZE_WE;
        }
        return shown == Splitter::None ? platform::POINTER_ARROW : platform::POINTER_SIZE_NS;
    }
    case platform::WM_BUTTON1DOWN:
        g_dragging = under;
        // Returns 1 only when the press landed on a border.
        return g_dragging != Splitter::None ? 1 : 0;
    case platform::WM_MOUSEMOVE:
        if (g_dragging == Splitter::None) {
            return 0;
        }
        dragTo(x, y, size);
        layoutPanes(data, client);
        return 1;
    case platform::WM_BUTTON1UP:
        if (g_dragging == Splitter::None) {
            return 0;
        }
        // The border stays where it was let go.
        dragTo(x, y, size);
        layoutPanes(data, client);
        g_dragging = Splitter::None;
        // The profile is written only on release, not on every move.
        saveSplits();
        return 1;
    default:
        return 0;
    }
}
