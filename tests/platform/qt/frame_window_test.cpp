// The main frame as a real QMainWindow: client size and child placement, menu
// bar, tool bar, status line, busy indicator, closing and the remembered place.

#include "qt_fixture.h"

#include "platform/qt/frame_tool_bar.h"
#include "platform/qt/menu_builder.h"
#include "platform/qt/status_line.h"
#include "platform/resources.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QToolButton>

#include <thread>

namespace qttest {
namespace {

// Maps the frame's client window to its Qt widget.
QWidget* client(QtBackend& backend, Frame* frame) {
    return backend.widgetFor(frame->client());
}

// Resizes the frame so that its client gets exactly this size.
void resizeClient(QtBackend& backend, WindowSystem& ws, Frame* frame, QSize size) {
    // Adds the frame's decorations, the window's size minus the client's, to the wanted client
    // size, then processes events until the client has that size or five seconds pass; a 320x260
    // window around a 300x200 client, asked for 301x201, is resized to 321x261.
    QWidget* window = backend.widgetFor(frame);
    QWidget* area = client(backend, frame);
    window->resize(size + (window->size() - area->size()));
    ws.processUntil([&] { return area->size() == size; }, std::chrono::seconds(5));
}

// Keeps every action that is not a separator and not except, so the tool bar's overflow button is
// not counted among its commands.
std::vector<QAction*> commandsOn(const QList<QAction*>& actions, const QAction* except = nullptr) {
    std::vector<QAction*> result;
    for (QAction* action : actions) {
        if (!action->isSeparator() && action != except) {
            result.push_back(action);
        }
    }
    return result;
}

TEST_F(QtFixture, ClientSizeReachesTheClientAndChildrenKeepToTheLowerLeft) {
    auto frame = makeFrame();
    Window* pane = frame->client()->createChild<ChildWindow>(WindowKind::FrameStatic, 0x416);
    // Child rectangles count y up from the client's lower edge: in a 201-high client a child at y
    // 1 with height 98 has its Qt top at 201 - 1 - 98 = 102.
    pane->setRect({1, 1, 98, 98});
    frame->show();
    resizeClient(backend, windowSystem, frame.get(), {301, 201});
    ASSERT_EQ(client(backend, frame.get())->size(), QSize(301, 201));

    EXPECT_EQ(frame->client()->rect(), (Rect{0, 0, 301, 201}));
    // WM_SIZE reaches the client with the height in the high 16 bits of mp2 and the width in the
    // low 16: 201 << 16 | 301.
    const auto sizes = recorder().of(WM_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().window, frame->client());
    EXPECT_EQ(sizes.back().mp1, 0u);
    EXPECT_EQ(sizes.back().mp2, (MsgParam{201} << 16) | 301);

    auto* paneWidget = qobject_cast<QFrame*>(backend.widgetFor(pane));
    ASSERT_NE(paneWidget, nullptr);
    // A FrameStatic child shows as a QFrame with a box around it.
    EXPECT_EQ(paneWidget->frameShape(), QFrame::Box);
    EXPECT_EQ(paneWidget->geometry(), QRect(1, 102, 98, 98));

    // A taller client moves the child down with the lower edge.
    resizeClient(backend, windowSystem, frame.get(), {301, 251});
    // 251 - 1 - 98 = 152: the child keeps its distance from the lower edge, not from the top.
    EXPECT_EQ(paneWidget->geometry(), QRect(1, 152, 98, 98));
    EXPECT_EQ(recorder().of(WM_SIZE).back().mp2, (MsgParam{251} << 16) | 301);

    // A container follows its rectangle the same way.
    Container* container = addContainer(frame.get(), 0x412);
    container->setRect({2, 3, 96, 94});
    // Same rule for the container: 251 - 3 - 94 = 154.
    EXPECT_EQ(backend.widgetFor(container)->geometry(), QRect(2, 251 - 3 - 94, 96, 94));
}

std::unique_ptr<Menu> testMenu() {
    auto menu = std::make_unique<Menu>(0x3E8);
    MenuItem file;
    file.id = 0x3E9;
    file.text = "~File";
    file.submenu = std::make_unique<Menu>(0x3E9);
    auto& items = file.submenu->items();
    // Going by the checks below, the three flags are separator, checked and enabled; "~" becomes
    // Qt's mnemonic "&", and a literal "&" is doubled so that it is not taken as one.
    items.push_back({0x3FC, "~Keep groups", false, true, true, nullptr});
    items.push_back({0x3FD, "Forget & go", false, false, true, nullptr});
    items.push_back({0, "", true, false, true, nullptr});
    items.push_back({0x3F7, "~About", false, false, false, nullptr});
    menu->items().push_back(std::move(file));
    return menu;
}

TEST_F(QtFixture, MenuBarShowsTheMenuAndItsCheckMarksFollowTheFrame) {
    auto frame = makeFrame(testMenu());
    qt::FrameWindow* window = frameWindow(frame.get());
    ASSERT_EQ(window->menuBar()->actions().size(), 1);
    EXPECT_EQ(window->menuBar()->actions()[0]->text(), "&File");
    qt::MenuView* menu = window->menuView();
    QAction* keep = menu->action(0x3FC);
    QAction* forget = menu->action(0x3FD);
    ASSERT_TRUE(keep && forget && menu->action(0x3F7));
    EXPECT_EQ(keep->text(), "&Keep groups");
    EXPECT_EQ(forget->text(), "Forget && go");
    EXPECT_TRUE(keep->isChecked());
    EXPECT_FALSE(forget->isChecked());
    EXPECT_FALSE(menu->action(0x3F7)->isEnabled());

    // Changes to the frame's menu reach the existing Qt actions at once, without a new menu bar.
    frame->menu()->setItemChecked(0x3FC, false);
    frame->menu()->setItemChecked(0x3FD, true);
    frame->menu()->setItemEnabled(0x3F7, true);
    EXPECT_FALSE(keep->isChecked());
    EXPECT_TRUE(forget->isChecked());
    EXPECT_TRUE(menu->action(0x3F7)->isEnabled());

    // Choosing an item asks the client; the mark stays as the frame's menu has it.
    forget->trigger();
    EXPECT_TRUE(forget->isChecked());
    settle();
    const auto commands = recorder().of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].window, frame->client());
    EXPECT_EQ(commands[0].mp1, 0x3FDu);

    // Deleting an item removes only its own action; the other items keep theirs.
    frame->menu()->deleteItem(0x3F7);
    EXPECT_EQ(menu->action(0x3F7), nullptr);
    EXPECT_NE(menu->action(0x3FC), nullptr);
}

TEST_F(QtFixture, ToolBarRowsStandOnTheBarOrInItsOverflowMenu) {
    auto module = ResourceModule::load(QORFTP_QT_TEST_RCC);
    ASSERT_TRUE(module);
    auto frame = makeFrame(testMenu());
    FrameInfo info;
    info.module = module.get();
    frame->setFrameInfo(info);
    // Going by these rows' comments and the checks below, the second field puts a row on the bar
    // (1) or in the overflow menu (0), the third enables it, the fourth picks an icon and the last
    // gives the command; a zero icon and command make a separator.
    const ToolBarEntry rows[] = {
        {1, 1, 1, 0x21, 0x3FC}, // on the bar, with the module's own icon
        {2, 1, 1, 0, 0},        // separator
        {3, 0, 1, 0x36, 0x3FD}, {4, 0, 1, 0, 0}, {5, 0, 0, 0x36, 0x3F7}, // offered, but disabled
    };
    frame->setToolBar(rows, std::size(rows));
    qt::FrameToolBar* bar = frameWindow(frame.get())->toolBar();

    auto onBar = commandsOn(bar->actions(), bar->overflowAction());
    ASSERT_EQ(onBar.size(), 1u);
    EXPECT_EQ(onBar[0]->toolTip(), "Keep groups");
    // The module's icon is checked by reading one pixel of a 3x3 pixmap, which must be red.
    EXPECT_EQ(onBar[0]->icon().pixmap(3, 3).toImage().pixelColor(1, 1), QColor(Qt::red));
    auto offered = commandsOn(bar->overflowMenu()->actions());
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0]->text(), "Forget & go");
    EXPECT_FALSE(offered[1]->isEnabled());
    EXPECT_TRUE(bar->overflowAction()->isVisible());

    // Commands from the bar and from the overflow menu both reach the client as WM_COMMAND, in the
    // order they were triggered.
    onBar[0]->trigger();
    offered[0]->trigger();
    settle();
    const auto commands = recorder().of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].mp1, 0x3FCu);
    EXPECT_EQ(commands[1].mp1, 0x3FDu);

    // After setToolBarFlag(0, 0) the bar holds no commands, and the overflow menu holds all three
    // rows, the disabled one included.
    frame->setToolBarFlag(0, 0);
    EXPECT_TRUE(commandsOn(bar->actions(), bar->overflowAction()).empty());
    EXPECT_EQ(commandsOn(bar->overflowMenu()->actions()).size(), 3u);

    frame->setToolBarShown(false);
    EXPECT_TRUE(bar->isHidden());
    frame->setToolBarShown(true);
    EXPECT_FALSE(bar->isHidden());
}

TEST_F(QtFixture, ToolBarRowsAreNamedInTheContextOfTheirSubmenu) {
    auto menu = testMenu();
    // A command's name puts the text of its submenu in front, as in "Confirm deletions: On"; the
    // "~", the tab with its accelerator and a trailing "..." are dropped, and an unknown command
    // gets an empty name.
    MenuItem options{0x7E06, "~Options", false, false, true, std::make_unique<Menu>(0x7E06)};
    MenuItem confirm{0x7E10, "~Confirm deletions",          false, false,
                     true,   std::make_unique<Menu>(0x7E10)};
    confirm.submenu->items().push_back({0x3FF, "~On", false, true, true, nullptr});
    confirm.submenu->items().push_back({0x400, "O~ff\tCtrl+F", false, false, true, nullptr});
    options.submenu->items().push_back({0x478, "~Defaults...", false, false, true, nullptr});
    options.submenu->items().push_back(std::move(confirm));
    menu->items().push_back(std::move(options));
    auto frame = makeFrame(std::move(menu));
    const struct {
        std::uint32_t command;
        const char* name;
    } names[] = {{0x3FF, "Confirm deletions: On"},
                 {0x400, "Confirm deletions: Off"},
                 {0x478, "Defaults"},
                 {0x3FC, "Keep groups"},
                 {0x999, ""}};
    for (const auto& row : names) {
        EXPECT_EQ(frame->commandName(row.command), row.name) << std::hex << row.command;
    }
    // The bar's own button has a name of its own, and all rows on the bar leave
    // no overflow button.
    auto module = ResourceModule::load(QORFTP_TEST_RCC);
    ASSERT_TRUE(module);
    FrameInfo info;
    info.module = module.get();
    frame->setFrameInfo(info);
    // TOOLBAR_CUSTOMIZE_COMMAND is in no menu and still gets a tooltip; with both rows on the bar,
    // the overflow button stays hidden.
    const ToolBarEntry rows[] = {
        {1, 1, 1, 0x22, static_cast<std::int32_t>(TOOLBAR_CUSTOMIZE_COMMAND)},
        {2, 1, 1, 0x36, 0x3FF}};
    frame->setToolBar(rows, std::size(rows));
    qt::FrameToolBar* bar = frameWindow(frame.get())->toolBar();
    const auto onBar = commandsOn(bar->actions(), bar->overflowAction());
    ASSERT_EQ(onBar.size(), 2u);
    EXPECT_FALSE(onBar[0]->toolTip().isEmpty());
    EXPECT_EQ(onBar[1]->toolTip(), "Confirm deletions: On");
    EXPECT_FALSE(bar->overflowAction()->isVisible());
}

TEST_F(QtFixture, StatusLineShowsItsFieldsAndABusyIndicatorWhileWorkRuns) {
    auto frame = makeFrame();
    StatusFieldDef fields[3];
    std::snprintf(fields[0].text, sizeof fields[0].text, "Local");
    std::snprintf(fields[1].text, sizeof fields[1].text, "Remote");
    std::snprintf(fields[2].text, sizeof fields[2].text, "2024-03-05 07:08");
    fields[0].width = 35;
    fields[1].width = 35;
    // Field 3 has width -1, and the checks below find it narrower than the two fields of width 35.
    fields[2].width = -1;
    frame->setStatusFields(fields, 3);
    frame->show();
    qt::FrameWindow* window = frameWindow(frame.get());
    qt::StatusLine* line = window->statusLine();
    // Field numbers start at 1: fields[0] is field 1, and fields[2] is field 3.
    EXPECT_EQ(line->fieldText(1), "Local");
    EXPECT_EQ(line->fieldText(3), "2024-03-05 07:08");
    // The two work fields share the line; the clock is as wide as its text.
    window->resize(900, 400);
    settle();
    EXPECT_EQ(line->field(1)->width(), line->field(2)->width());
    EXPECT_GT(line->field(1)->width(), line->field(3)->width());
    EXPECT_EQ(line->field(3)->text(), "2024-03-05 07:08");

    // A text longer than its field is cut with "…"; the whole text is one hover
    // away, and the window keeps its width.
    const QString longText =
        "Downloading a-file-with-a-name-far-longer-than-any-status-field.tar.gz - failed: "
        "550 a-file-with-a-name-far-longer-than-any-status-field.tar.gz: No such file";
    line->setFieldText(2, longText);
    settle();
    EXPECT_EQ(window->width(), 900);
    EXPECT_EQ(line->fieldText(2), longText);
    EXPECT_EQ(line->field(2)->toolTip(), longText);
    EXPECT_TRUE(line->field(2)->text().endsWith(QChar(0x2026)))
        << line->field(2)->text().toStdString();
    // The text shown is the start of the full text followed by a single U+2026.
    EXPECT_TRUE(longText.startsWith(line->field(2)->text().chopped(1)));
    // A short text shows whole.
    line->setFieldText(2, "Connected");
    EXPECT_EQ(line->field(2)->text(), "Connected");

    // A worker's text arrives through the window thread.
    std::thread worker([&] { frame->setStatusText(2, "Listing /pub"); });
    windowSystem.processUntil([&] { return line->fieldText(2) == "Listing /pub"; },
                              std::chrono::seconds(5));
    worker.join();
    EXPECT_EQ(line->fieldText(2), "Listing /pub");

    // Overlapping workers: busy until the last one ends.
    EXPECT_FALSE(line->isBusyShown());
    // Busy is counted: two calls with true need two with false, and both the indicator and the
    // busy cursor stay while the count is above zero.
    frame->changeBusy(true);
    frame->changeBusy(true);
    EXPECT_TRUE(line->isBusyShown());
    EXPECT_EQ(window->cursor().shape(), Qt::BusyCursor);
    frame->changeBusy(false);
    EXPECT_TRUE(line->isBusyShown());
    frame->changeBusy(false);
    EXPECT_FALSE(line->isBusyShown());
    EXPECT_NE(window->cursor().shape(), Qt::BusyCursor);

    frame->setStatusLineShown(false);
    EXPECT_TRUE(line->isHidden());
}

TEST_F(QtFixture, ClosingTheWindowAsksTheClientAndLeavesTheWindowOpen) {
    auto frame = makeFrame();
    frame->show();
    qt::FrameWindow* window = frameWindow(frame.get());
    // close() returns false because the close is refused, and the client gets one WM_CLOSE, read
    // after settle.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    settle();
    const auto closes = recorder().of(WM_CLOSE);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].window, frame->client());
}

TEST_F(QtFixture, FrameOpensWhereItWasAndRemembersWhereItGoes) {
    // Saved geometry counts y up from the desktop's lower edge: Qt's top is desktop height - 60 -
    // 300, so a 1080-high desktop puts it at 720.
    const int desktop = QGuiApplication::primaryScreen()->virtualGeometry().height();
    auto frame = makeFrame();
    frame->setSavedGeometry({50, 60, 400, 300});
    frame->show();
    qt::FrameWindow* window = frameWindow(frame.get());
    EXPECT_EQ(window->geometry(), QRect(50, desktop - 60 - 300, 400, 300));

    // A move of 20 to the right is written back, so x becomes 70 and y, width and height stay as
    // they were.
    window->setGeometry(window->geometry().translated(20, 0));
    windowSystem.processUntil([&] { return frame->savedGeometry().x == 70; },
                              std::chrono::seconds(5));
    EXPECT_EQ(frame->savedGeometry(), (Rect{70, 60, 400, 300}));

    // A place on no screen (a monitor since removed) is not used.
    auto lost = makeFrame();
    // x 50000 lies far beyond any screen, and the frame must still open somewhere on the virtual
    // desktop.
    lost->setSavedGeometry({50000, 60, 400, 300});
    lost->show();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->virtualGeometry().intersects(
        frameWindow(lost.get())->geometry()));
}

} // namespace
} // namespace qttest
