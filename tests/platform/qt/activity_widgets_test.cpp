// What the frame shows of running transfers and of the message log: the
// transfer bar beside status field 2 with its Cancel and Esc, and the log dock,
// which draws nothing while it is hidden.

#include "qt_fixture.h"

#include "platform/qt/log_dock.h"
#include "platform/qt/status_line.h"

#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

namespace qttest {
namespace {

// The tests compare these values with the first parameter of each WM_COMMAND the recorder saw, so
// the cancel control and the log menu must post exactly these.
constexpr std::uint32_t CancelCommand = 0x4C0;
constexpr std::uint32_t ClearCommand = 0x4C2;

// Delivers queued messages first so that posted commands reach the recorder. It then collects the
// first parameter of each WM_COMMAND in arrival order. Last, it empties the whole recorder, so
// each call sees only what was posted since the previous call.
std::vector<MsgParam> commandsPosted(WindowSystem& windowSystem) {
    windowSystem.processPending();
    std::vector<MsgParam> commands;
    for (const Received& r : Recorder::instance().of(WM_COMMAND)) {
        commands.push_back(r.mp1);
    }
    Recorder::instance().messages.clear();
    return commands;
}

// Builds and shows a frame with three status fields of widths 20, 20 and -1. The transfer bar test
// relies on a field on each side of the bar.
std::unique_ptr<Frame> frameWithFields() {
    auto frame = createStdWindow(&Recorder::clientProc, FID_CLIENT, nullptr);
    StatusFieldDef fields[3];
    fields[0].width = 20;
    fields[1].width = 20;
    fields[2].width = -1;
    frame->setStatusFields(fields, 3);
    frame->show();
    return frame;
}

// The frame's Esc: it must leave the key to the focus widget while nothing runs.
bool escTaken(QWidget* window) {
    // Only an enabled Esc shortcut counts, so a shortcut that exists but is disabled while nothing
    // runs leaves the key to the focus widget.
    for (const QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::Key_Escape) && shortcut->isEnabled()) {
            return true;
        }
    }
    return false;
}

// A QTextDocument always holds at least one block. Without this early return, an empty view would
// read as one empty line instead of none.
std::vector<std::string> viewLines(const QPlainTextEdit* view) {
    std::vector<std::string> lines;
    if (view->document()->isEmpty()) {
        return lines;
    }
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        lines.push_back(block.text().toStdString());
    }
    return lines;
}

TEST_F(QtFixture, TransferBarStandsBesideField2AndCancelAndEscPostItsCommand) {
    auto frame = frameWithFields();
    qt::FrameWindow* window = frameWindow(frame.get());
    qt::StatusLine* line = window->statusLine();
    QProgressBar* bar = line->transferBar();
    QToolButton* cancel = line->cancelButton();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_FALSE(escTaken(window)) << "Esc is not taken while nothing runs";

    // The state's fields, in the order the checks read them: shown, progress in a range of 0 to
    // 1000, bar text, command to post, button text and tooltip.
    frame->setTransferBar({true, 250, "2.5 MiB of 10.0 MiB, 1.0 MiB/s, 0:08 left", CancelCommand,
                           "Cancel", "Stop the running transfers"});
    ASSERT_FALSE(bar->isHidden());
    EXPECT_TRUE(escTaken(window));
    EXPECT_EQ(bar->maximum(), 1000);
    EXPECT_EQ(bar->value(), 250);
    EXPECT_EQ(bar->text(), "2.5 MiB of 10.0 MiB, 1.0 MiB/s, 0:08 left");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(cancel->toolTip(), "Stop the running transfers");
    // Right of field 2, left of field 3.
    window->resize(1200, 400);
    windowSystem.processPending();
    EXPECT_GE(bar->geometry().left(), line->field(2)->geometry().right());
    EXPECT_LE(cancel->geometry().right(), line->field(3)->geometry().left());
    EXPECT_GE(cancel->geometry().left(), bar->geometry().right());

    // The button and Esc both post the same command, so two identical commands arrive in order.
    cancel->click();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(commandsPosted(windowSystem), (std::vector<MsgParam>{CancelCommand, CancelCommand}));

    // A progress of -1 sets the maximum to 0; QProgressBar shows a busy indicator when both ends
    // of its range are 0.
    frame->setTransferBar({true, -1, "12.0 MiB", CancelCommand, "Cancel", ""});
    EXPECT_EQ(bar->maximum(), 0) << "an unknown total shows a bar that runs back and forth";

    // A default state hides the bar and the button and gives Esc back to the focus widget.
    frame->setTransferBar({});
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(cancel->isHidden());
    EXPECT_FALSE(escTaken(window));
}

TEST_F(QtFixture, LogDockDrawsItsLinesOnlyWhileShown) {
    auto frame = frameWithFields();
    qt::FrameWindow* window = frameWindow(frame.get());
    qt::LogDock* dock = window->logDock();
    QPlainTextEdit* view = dock->view();
    LogPane& pane = frame->logPane();
    // The texts are the dock title, the menu entry whose ~ turns into the & mnemonic looked for
    // below, and the command that entry posts.
    pane.setTexts({"Log", "~Clear", ClearCommand});

    // Appending while the dock is hidden keeps the lines but leaves the view empty.
    pane.append({{LogLineKind::Command, "> USER anna"}, {LogLineKind::Reply, "< 331 password"}});
    EXPECT_TRUE(dock->isHidden());
    EXPECT_TRUE(viewLines(view).empty()) << "a hidden pane costs no drawing";

    pane.setShown(true);
    EXPECT_FALSE(dock->isHidden());
    EXPECT_EQ(dock->windowTitle(), "Log");
    pane.append({{LogLineKind::Error, "! 550 no such file"}});
    EXPECT_EQ(viewLines(view),
              (std::vector<std::string>{"> USER anna", "< 331 password", "! 550 no such file"}));
    // Errors stand out.
    const QTextBlock error = view->document()->lastBlock();
    // Compares the first fragment of the last block, the error, with the first fragment of the
    // first block, a command line.
    const QTextCharFormat errorFormat = error.begin().fragment().charFormat();
    const QTextCharFormat plainFormat = view->document()->begin().begin().fragment().charFormat();
    EXPECT_NE(errorFormat.foreground().color(), plainFormat.foreground().color());
    EXPECT_EQ(errorFormat.fontWeight(), QFont::Bold);

    // Lines that come while it is hidden are drawn when it shows again; the
    // last ten thousand are kept.
    pane.setShown(false);
    std::vector<LogLine> many;
    for (int i = 0; i < 10000; ++i) {
        many.push_back({LogLineKind::Note, "line " + std::to_string(i)});
    }
    pane.append(std::move(many));
    // There are still 3 blocks while the dock is hidden, because the batch of 10000 is stored but
    // not drawn.
    EXPECT_EQ(view->document()->blockCount(), 3);
    pane.setShown(true);
    const std::vector<std::string> shown = viewLines(view);
    ASSERT_EQ(shown.size(), LogPane::MaxLines);
    EXPECT_EQ(shown.front(), "line 0");
    EXPECT_EQ(shown.back(), "line 9999");

    // Its menu offers Clear, which the logic carries out.
    whenOpen([] { return QApplication::activePopupWidget(); },
             [](QWidget* popup) {
                 auto* menu = qobject_cast<QMenu*>(popup);
                 for (QAction* action : menu->actions()) {
                     if (action->text() == "&Clear") {
                         action->trigger();
                     }
                 }
                 menu->close();
             });
    // Emitting the view's signal opens the dock's menu. The callback registered by whenOpen then
    // triggers &Clear and closes the popup.
    emit view->customContextMenuRequested(QPoint(5, 5));
    // Clear only posts its command. The view keeps its lines until the logic calls pane.clear().
    EXPECT_EQ(commandsPosted(windowSystem), (std::vector<MsgParam>{ClearCommand}));
    pane.clear();
    EXPECT_TRUE(viewLines(view).empty());
}

} // namespace
} // namespace qttest
