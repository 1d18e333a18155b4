// The real program in the real Qt window, offscreen, against a real FTP server:
// what a user does with the keyboard and the mouse in the four panes, the
// column headers, the status line and a restart.

#include "app/program.h"
#include "fixtures/ftp_test_server.h"
#include "hostdir/host_dialogs.h"
#include "hostdir/host_record.h"
#include "platform/qt/container_model.h"
#include "platform/qt/container_tree_view.h"
#include "platform/qt/container_widget.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/frame_tool_bar.h"
#include "platform/qt/frame_window.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/quick_connect_bar.h"
#include "platform/qt/status_line.h"
#include "remote/edit_back.h"
#include "remote/remote_names.h"
#include "remote/remote_strings.h"
#include "shell/command_ids.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "ui/client_window.h"
#include "ui/layout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qorftp::test;
using platform::Container;
using platform::ContainerRecord;

namespace {

// Every command that reaches the client window, in order; then it runs as usual.
std::vector<std::uint32_t> g_commands;

// Installed as the client window's procedure by start() and swapped back by close(). It records
// the command of every WM_COMMAND and then hands each message, commands included, to
// clientWindowProc, so the program behaves as it would without it. Tests read g_commands to learn
// which command a key, click or drag produced.
platform::MsgParam recordingProc(platform::WindowHandle window, platform::MsgId id,
                                 platform::MsgParam mp1, platform::MsgParam mp2) {
    if (id == platform::WM_COMMAND) {
        // Only the low 16 bits of mp1 are kept, so anything in the high half is dropped: an mp1 of
        // 0x00020005 is recorded as 5, which is what the CMD_ constants are compared with.
        g_commands.push_back(static_cast<std::uint32_t>(mp1 & 0xFFFF));
    }
    return clientWindowProc(window, id, mp1, mp2);
}

// Runs `work` on the first popup or modal window that opens (menus and message
// boxes run loops of their own, so the test acts from a timer).
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> work) {
    // The timer is parented to qApp rather than to anything in the test, so it lives on while the
    // menu or modal loop it waits for runs, and it removes itself when done.
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    // The lambda is not mutable, so a plain captured int could not be counted up; the shared
    // counter can. 2000 ticks of 5 ms give up after about ten seconds, and then work never runs
    // and the test's own wait fails instead.
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, find, work, attempts] {
        QWidget* widget = find();
        // A widget can exist before it is shown, so only a visible one counts as opened.
        const bool shown = widget && widget->isVisible();
        if (shown || ++*attempts > 2000) {
            // The timer stops before work runs, so a work that opens a further modal loop, or arms
            // another whenShown, is not entered a second time by this timer.
            timer->stop();
            // deleteLater, not delete, because this code runs inside the timer's own timeout
            // signal.
            timer->deleteLater();
        }
        if (shown) {
            work(widget);
        }
    });
    timer->start();
}

// Each test gets a fresh temporary directory holding the local folder, the config home and the two
// host files. The program is started against them and the FTP test server, and everything is
// removed afterwards. data is only set once start() has run.
class DesktopWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of
        // pattern; it returns the created path.
        std::string pattern = (fs::temp_directory_path() / "qorftp-desktop-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        m_local = m_dir / "local";
        fs::create_directories(m_local);
        // The old directory is kept so TearDown can return to it. After the switch, relative paths
        // resolve inside the temporary directory, where the two .ASC files below are written.
        m_previous = fs::current_path();
        fs::current_path(m_dir);
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            // Each remote file holds "remote " plus its name, so a test checks a download by
            // comparing the local file's content, e.g. "remote a.txt".
            writeFile(m_server.rootDir() / name, std::string("remote ") + name);
        }
        // A host directory with one group, Servers, and under it one host, Test server. The host
        // carries the test server's URL, "/" as its remote directory, the local folder as its
        // local directory, and the server's user and password.
        std::ofstream(m_dir / "QORFTPG.ASC") << "1;0;Servers\n\n";
        std::ofstream(m_dir / "QORFTPP.ASC")
            << "2;1;Test server;ftp://" << m_server.host() << ";/; ;" << m_local.string() << ";1;"
            << m_server.user() << ";" << m_server.password() << "; \n\n";
        // g_commands is global and outlives a test, so each test starts with it empty.
        g_commands.clear();
    }

    void TearDown() override {
        // Only a test that called start() has a program to close.
        if (m_program) {
            // A test may end as soon as its file has arrived, while the
            // transfer still winds down: closing then would ask whether to
            // quit while transferring, a question no test answers.
            EXPECT_TRUE(idle()) << "a transfer still runs as the test ends";
            close();
        }
        // The process must leave m_dir before the directory is removed.
        fs::current_path(m_previous);
        fs::remove_all(m_dir);
    }

    // `arrange`: the window at a known size with both trees open, as most tests
    // want it; without, as the program left it.
    void start(bool arrange = true) {
        // The global process values are reset, so a second start() in the same test (the restart
        // tests) begins from a fresh state and not from what the first run left.
        processValues() = ProcessValues{};
        // makeBackend is virtual, so a fixture such as DragWindow supplies its own backend before
        // Program is built on it.
        m_backend = makeBackend();
        m_program = std::make_unique<Program>(*m_backend, std::string());
        const std::string include = "/I" + m_local.string(); // keeps the drive scan small
        // argc is 2, matching the two non-null entries before the terminating nullptr.
        const char* argv[] = {"qorftp", include.c_str(), nullptr};
        ASSERT_TRUE(m_program->start(2, argv));
        // Startup is done once both trees hold records. Each until pumps events for at most 20
        // seconds and returns false on timeout, which the ASSERT turns into a failure.
        ASSERT_TRUE(until([] {
            MainWindowData* data = mainWindowData();
            return data && data->LocalTree && data->LocalTree->recordCount() > 0 &&
                   data->HostTree->recordCount() > 0;
        }));
        ASSERT_TRUE(idle()); // the host directory and the drives are read whole
        data = mainWindowData();
        // The recording procedure goes in only after startup, so commands the program posts to
        // itself while starting are not recorded.
        processValues().ClientWindow->setProc(recordingProc);
        if (!arrange) {
            return;
        }
        frame()->resize(1000, 640);
        // All branches are opened, so every record has a visible row and at() can find a point on
        // it.
        for (Container* pane : {data->HostTree, data->LocalTree}) {
            view(pane)->expandAll();
        }
    }

    // The default backend; DragWindow overrides this to carry drags itself.
    virtual std::unique_ptr<platform::QtBackend> makeBackend() {
        return std::make_unique<platform::QtBackend>();
    }

    // Order matters: the plain procedure is put back first, then the frame closes, runLoop runs
    // until the program has wound down, and finish ends it. Program goes before the backend it was
    // built on.
    void close() {
        processValues().ClientWindow->setProc(clientWindowProc);
        frame()->close();
        m_program->runLoop();
        m_program->finish();
        m_program.reset();
        m_backend.reset();
    }

    // Events are processed until the condition holds; false means 20 seconds passed first.
    bool until(const std::function<bool()>& condition) {
        return platform::WindowSystem::instance().processUntil(condition, std::chrono::seconds(20));
    }
    // Idle means the frame window's busy count has dropped to zero.
    bool idle() {
        return until([] { return processValues().FrameWindow->busyCount() == 0; });
    }

    platform::qt::FrameWindow* frame() const {
        return qobject_cast<platform::qt::FrameWindow*>(
            m_backend->widgetFor(processValues().FrameWindow));
    }
    platform::qt::ContainerWidget* widget(Container* pane) const {
        return qobject_cast<platform::qt::ContainerWidget*>(m_backend->widgetFor(pane));
    }
    platform::qt::ContainerTreeView* view(Container* pane) const { return widget(pane)->view(); }

    // Depth-first in pre-order over the container's own records, not the view's rows, so records
    // under collapsed branches are found too. The first match wins, so tests use names that occur
    // once in a pane. Returns nullptr when nothing matches.
    static ContainerRecord* find(Container* pane, std::string_view text,
                                 ContainerRecord* under = nullptr) {
        for (ContainerRecord* record = pane->firstChild(under); record;
             record = pane->nextRecord(record)) {
            if (record->text() == text) {
                return record;
            }
            // Children are searched before the next sibling, which keeps the pre-order.
            if (ContainerRecord* inside = find(pane, text, record)) {
                return inside;
            }
        }
        return nullptr;
    }
    // The centre of the record's row, in viewport coordinates. The row has to be visible, which is
    // why start() opens every branch.
    QPoint at(Container* pane, const ContainerRecord* record) const {
        return view(pane)->visualRect(widget(pane)->model()->indexOf(record)).center();
    }
    void click(Container* pane, std::string_view text, Qt::KeyboardModifiers keys = {}) {
        ContainerRecord* record = find(pane, text);
        // A failed ASSERT here returns from this helper only, so the calling test goes on.
        ASSERT_NE(record, nullptr) << text;
        QTest::mouseClick(view(pane)->viewport(), Qt::LeftButton, keys, at(pane, record));
    }
    // `choose`: the menu item then picked (none: the menu just closes again).
    void rightClick(Container* pane, std::string_view text, const QString& choose = {}) {
        const QPoint point = at(pane, find(pane, text));
        QWidget* viewport = view(pane)->viewport();
        // A menu opens: it is closed again once it shows.
        whenShown([] { return QApplication::activePopupWidget(); },
                  [choose](QWidget* menu) {
                      for (QAction* action : menu->actions()) {
                          // Menu texts carry '&' for their mnemonics, so these are removed before
                          // comparing with the plain label.
                          if (!choose.isEmpty() && action->text().remove('&') == choose) {
                              action->trigger();
                          }
                      }
                      // The menu is closed whether or not an item was picked, so the press
                      // sequence below returns.
                      menu->close();
                  });
        // The press and release let the view update its selection as a right click does. The
        // context-menu event is sent by hand because QTest's mouse events do not produce one.
        QTest::mousePress(viewport, Qt::RightButton, {}, point);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, point);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
        QApplication::sendEvent(viewport, &event);
    }
    void key(Container* pane, int keyCode, Qt::KeyboardModifiers keys = {}) {
        // Keys go to the view itself, where the panes handle them, not to its viewport.
        QTest::keyClick(view(pane), static_cast<Qt::Key>(keyCode), keys);
    }
    // Names of the top-level rows in the order the model shows them, i.e. after any sort; the rows
    // of child records are not included.
    std::vector<std::string> shown(Container* pane) const {
        std::vector<std::string> names;
        const auto* model = widget(pane)->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            names.push_back(
                model->data(model->index(row, 0), Qt::DisplayRole).toString().toStdString());
        }
        return names;
    }
    // The selection as the program's container holds it. The right-click test compares this with
    // the view's own selection.
    std::vector<std::string> selected(Container* pane) const {
        std::vector<std::string> names;
        for (const ContainerRecord* record : pane->selectedRecords()) {
            names.emplace_back(record->text());
        }
        return names;
    }

    // Opens the test host as a user does: a click on it, then Enter.
    void openHost() {
        // A click selects the host and Return opens it. The open is complete once the remote list
        // shows c.txt and the local list has switched to the host's local directory.
        click(data->HostTree, "Test server");
        key(data->HostTree, Qt::Key_Return);
        ASSERT_TRUE(until([&] {
            return find(data->RemoteFiles, "c.txt") &&
                   data->LocalFiles->title() == m_local.string();
        }));
        ASSERT_TRUE(idle());
    }

    // The field's full text; what the narrow field displays may be shortened, as the tooltip test
    // shows.
    std::string statusText(int field) const {
        return frame()->statusLine()->fieldText(field).toStdString();
    }

    FtpTestServer m_server;
    fs::path m_dir;
    fs::path m_local;
    fs::path m_previous;
    std::unique_ptr<platform::QtBackend> m_backend;
    std::unique_ptr<Program> m_program;
    MainWindowData* data = nullptr;
};

// Return on a selected remote file and a double click on another are two ways to download. Each
// must produce exactly one CMD_DOWNLOAD, and neither may touch the file that was never chosen.
TEST_F(DesktopWindow, EnterAndADoubleClickOnARemoteFileDownloadIt) {
    start();
    openHost();
    click(data->RemoteFiles, "a.txt");
    key(data->RemoteFiles, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return readFile(m_local / "a.txt") == "remote a.txt"; }));
    // The first transfer must end before the double click, or both would overlap.
    ASSERT_TRUE(idle());

    const QPoint onB = at(data->RemoteFiles, find(data->RemoteFiles, "b.txt"));
    QTest::mouseDClick(view(data->RemoteFiles)->viewport(), Qt::LeftButton, {}, onB);
    ASSERT_TRUE(until([&] { return readFile(m_local / "b.txt") == "remote b.txt"; }));
    // Two gestures, two download commands; a gesture that posted the command twice would show
    // here.
    EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), CMD_DOWNLOAD), 2);
    EXPECT_FALSE(fs::exists(m_local / "c.txt"));
}

TEST_F(DesktopWindow, DeleteInEachPaneRunsThatPanesDeleteCommand) {
    writeFile(m_local / "x.txt", "x");
    writeFile(m_local / "y.txt", "y");
    // An empty directory, so the tree pane's delete has something it can remove.
    fs::create_directory(m_local / "empty");
    start();
    openHost();
    ASSERT_TRUE(until([&] { return find(data->LocalFiles, "y.txt"); }));

    // With confirmations on, the question comes first: No keeps the file.
    ASSERT_EQ(data->SecurityOn, 1u);
    // whenShown has to be armed before the key, since the question runs its own modal loop.
    click(data->LocalFiles, "x.txt");
    bool asked = false;
    whenShown([] { return QApplication::activeModalWidget(); },
              [&asked](QWidget* box) {
                  asked = true;
                  // Escape dismisses the question, and x.txt stays.
                  QTest::keyClick(box, Qt::Key_Escape);
              });
    key(data->LocalFiles, Qt::Key_Delete);
    // The key posts the command: the question comes once it runs.
    ASSERT_TRUE(until([&] { return asked; }));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(fs::exists(m_local / "x.txt"));

    // With confirmations off, each Delete below runs without a question to answer.
    data->SecurityOn = 0;
    const struct {
        Container* pane;
        const char* record;
        std::uint32_t command;
    } panes[] = {
        {data->LocalFiles, "y.txt", CMD_DELETE_LOCAL_FILES},
        {data->RemoteFiles, "c.txt", CMD_DELETE_REMOTE_FILES},
        {data->LocalTree, "empty", CMD_DELETE_DIRECTORY},
        {data->HostTree, "Test server", CMD_DELETE_HOST_ENTRY},
    };
    for (const auto& pane : panes) {
        SCOPED_TRACE(pane.record);
        // Cleared for each pane, so the search below sees only what this press produced.
        g_commands.clear();
        click(pane.pane, pane.record);
        key(pane.pane, Qt::Key_Delete);
        // The wait is for the pane's own delete command among everything recorded.
        ASSERT_TRUE(until([&] {
            return std::find(g_commands.begin(), g_commands.end(), pane.command) !=
                   g_commands.end();
        }));
        ASSERT_TRUE(idle());
    }
    EXPECT_FALSE(fs::exists(m_local / "y.txt"));
    EXPECT_TRUE(fs::exists(m_local / "x.txt"));
    EXPECT_FALSE(fs::exists(m_local / "empty"));
    // Deleting the host entry removes it from the tree too.
    EXPECT_EQ(find(data->HostTree, "Test server"), nullptr);
}

TEST_F(DesktopWindow, AHeaderClickSortsAndADownloadGoesInTheOrderShown) {
    // b.txt cannot land: a directory of that name stands in the way, so the
    // download stops there, and what came before it shows the order.
    fs::create_directory(m_local / "b.txt");
    start();
    openHost();
    QHeaderView* header = view(data->RemoteFiles)->header();
    // The x midway along the first header section, the name column.
    const int nameX = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
    // The first click sorts ascending by name, the second reverses it.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(nameX, header->height() / 2));
    EXPECT_EQ(shown(data->RemoteFiles), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(nameX, header->height() / 2));
    EXPECT_EQ(shown(data->RemoteFiles), (std::vector<std::string>{"c.txt", "b.txt", "a.txt"}));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);

    click(data->RemoteFiles, "c.txt");
    // Ctrl+A selects all three rows, with c.txt at the top in the descending order.
    key(data->RemoteFiles, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(until([&] { return data->RemoteFiles->selectedRecords().size() == 3; }));
    // Return downloads the selection. In the order shown (c, b, a), c arrives, b fails on the
    // directory and a is never fetched.
    key(data->RemoteFiles, Qt::Key_Return);
    ASSERT_TRUE(
        until([&] { return statusText(STATUS_FTP).find("b.txt - failed") != std::string::npos; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(readFile(m_local / "c.txt"), "remote c.txt");
    EXPECT_FALSE(fs::exists(m_local / "a.txt")) << "a.txt came after the failure";
}

TEST_F(DesktopWindow, AFailureNamesTheFileAndTheServersReplyAndTheTooltipHoldsItAll) {
    start();
    openHost();
    // The file goes after the listing, so the list still shows it and the server answers the
    // download with 550.
    fs::remove(m_server.rootDir() / "b.txt"); // gone since the listing
    click(data->RemoteFiles, "b.txt");
    key(data->RemoteFiles, Qt::Key_Return);
    // The expected start of the text: download prefix, name, failure suffix, then the server's
    // reply code after ": ". The rest of the reply line is not fixed here.
    const std::string failed =
        loadString(STR_DOWNLOADING) + "b.txt" + loadString(STR_FAILURE) + ": 550 ";
    // rfind with position 0 is a starts-with test.
    ASSERT_TRUE(until([&] { return statusText(STATUS_FTP).rfind(failed, 0) == 0; }))
        << statusText(STATUS_FTP);
    ASSERT_TRUE(idle());
    // Checked again once all work has ended, so no later status text has replaced it.
    EXPECT_EQ(statusText(STATUS_FTP).rfind(failed, 0), 0u) << "the error text replaced it";

    // However narrow the window, the whole text is in the field's tooltip.
    frame()->resize(420, 400);
    ASSERT_TRUE(until([&] { return frame()->width() <= 600; }))
        << "width " << frame()->width() << ", narrowest " << frame()->minimumSizeHint().width()
        << " (status line " << frame()->statusLine()->minimumSizeHint().width() << ", font "
        << QFontInfo(frame()->font()).family().toStdString() << ")";
    platform::qt::StatusField* field = frame()->statusLine()->field(STATUS_FTP);
    // The tooltip carries the whole text.
    EXPECT_EQ(field->toolTip().toStdString(), statusText(STATUS_FTP));
    // The visible text differs from the tooltip, showing the field really is shortened.
    EXPECT_NE(field->text(), field->toolTip()) << "the narrow field shows it shortened";
}

TEST_F(DesktopWindow, ColumnWidthsAndTheSortSurviveARestart) {
    start();
    openHost();
    QHeaderView* header = view(data->RemoteFiles)->header();
    // Section 1, the date column, set to a width a test can recognise after the restart.
    header->resizeSection(1, 141); // the date column, as a drag of its edge leaves it
    const int nameX = header->sectionViewportPosition(0) + header->sectionSize(0) / 2;
    // One click on the name header sorts ascending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(nameX, header->height() / 2));
    // The local list's date width is recorded to show each list keeps its own columns.
    const int localDate = view(data->LocalFiles)->header()->sectionSize(1);
    // The program shuts down and starts again with the same working directory and config home.
    close();

    start();
    header = view(data->RemoteFiles)->header();
    EXPECT_EQ(header->sectionSize(1), 141);
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    // One click left the sort ascending, and that comes back as well.
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(view(data->LocalFiles)->header()->sectionSize(1), localDate)
        << "the other list keeps its own";
    openHost();
    // Once listed, the restored sort puts the files in ascending name order.
    EXPECT_EQ(shown(data->RemoteFiles), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    // The name column takes what the others leave.
    EXPECT_GT(header->sectionSize(0), header->sectionSize(1));
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Stretch);
}

TEST_F(DesktopWindow, SelectingALocalDirectoryListsIt) {
    fs::create_directory(m_local / "sub");
    writeFile(m_local / "sub" / "inner.txt", "inner");
    writeFile(m_local / "top.txt", "top");
    start();
    view(data->LocalTree)->expandAll();
    // Selecting a directory in the local tree is enough to list it; no Enter is needed.
    click(data->LocalTree, "sub");
    ASSERT_TRUE(until([&] { return data->LocalFiles->title() == (m_local / "sub").string(); }));
    ASSERT_TRUE(idle());
    // A listed subdirectory starts with its ".." row.
    EXPECT_EQ(shown(data->LocalFiles), (std::vector<std::string>{"..", "inner.txt"}));
    // Arrowing back up lists the directory where the cursor rests.
    key(data->LocalTree, Qt::Key_Up);
    ASSERT_TRUE(until([&] { return data->LocalFiles->title() == m_local.string(); }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(shown(data->LocalFiles), (std::vector<std::string>{"..", "sub", "top.txt"}));
}

// Directories stand in both file lists: Enter or a double click opens one (the
// tree beside follows), Backspace and Alt+Up go back up.
TEST_F(DesktopWindow, DirectoryRowsOpenWithEnterAndADoubleClickAndBackspaceGoesUp) {
    // A machine listing comes in the server's own order, not by name.
    for (const char* directory : {"sub", "m10", "Alpha", "m9"}) {
        // Names where plain character order differs from the expected one. Compared character by
        // character, "m10" comes before "m9" because '1' is less than '9'. The expected list puts
        // m9 first, so runs of digits compare by value, 9 before 10.
        fs::create_directory(m_server.rootDir() / directory);
    }
    writeFile(m_server.rootDir() / "sub" / "inner.txt", "inner");
    writeFile(m_server.rootDir() / "n10.txt", "ten");
    writeFile(m_server.rootDir() / "n9.txt", "nine");
    fs::create_directory(m_local / "here");
    writeFile(m_local / "here" / "mine.txt", "mine");
    start();
    openHost();
    // With no column chosen, directories first, then files, each by name.
    EXPECT_EQ(shown(data->RemoteFiles),
              (std::vector<std::string>{"Alpha", "m9", "m10", "sub", "a.txt", "b.txt", "c.txt",
                                        "n9.txt", "n10.txt"}));
    // The host's branches in the tree, walked under the selected host entry, must follow the same
    // order as the list.
    std::vector<std::string> branches;
    for (const platform::ContainerRecord* child =
             data->HostTree->firstChild(data->HostTree->firstSelected());
         child; child = data->HostTree->nextRecord(child)) {
        branches.emplace_back(child->text());
    }
    EXPECT_EQ(branches, (std::vector<std::string>{"Alpha", "m9", "m10", "sub"}));

    const QPoint onSub = at(data->RemoteFiles, find(data->RemoteFiles, "sub"));
    // A double click on a directory row opens it on the server rather than downloading it.
    QTest::mouseDClick(view(data->RemoteFiles)->viewport(), Qt::LeftButton, {}, onSub);
    ASSERT_TRUE(until([&] { return find(data->RemoteFiles, "inner.txt"); }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(shown(data->RemoteFiles), (std::vector<std::string>{"..", "inner.txt"}));
    // The selected tree entry is still the host's record, and its remote directory now follows the
    // directory opened.
    const auto* entry = dynamic_cast<const HostRecord*>(data->HostTree->firstSelected());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->remoteDir, "/sub");
    EXPECT_FALSE(fs::exists(m_local / "sub")) << "a directory row is no file to download";

    // Backspace returns to the parent, and the tree selection returns to the host entry.
    key(data->RemoteFiles, Qt::Key_Backspace);
    ASSERT_TRUE(until([&] { return find(data->RemoteFiles, "c.txt"); }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(data->HostTree->firstSelected()->text(), "Test server");

    // The same for local directories: Enter on a directory row opens it, and the tree selects the
    // matching branch.
    click(data->LocalFiles, "here");
    key(data->LocalFiles, Qt::Key_Return);
    ASSERT_TRUE(until([&] { return data->LocalFiles->title() == (m_local / "here").string(); }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(shown(data->LocalFiles), (std::vector<std::string>{"..", "mine.txt"}));
    EXPECT_EQ(data->LocalTree->firstSelected()->text(), "here");
    // Alt+Up goes back to the parent as well.
    key(data->LocalFiles, Qt::Key_Up, Qt::AltModifier);
    ASSERT_TRUE(until([&] { return data->LocalFiles->title() == m_local.string(); }));
    ASSERT_TRUE(idle());
}

// The first start opens the way to the first host and selects it; what the user
// then leaves (size, place, borders between the panes, open branches) is what
// the next start shows.
TEST_F(DesktopWindow, TheWindowComesBackAsItWasLeft) {
    // Two nested levels, so the test can tell a restored open branch from a closed one beneath it.
    fs::create_directories(m_local / "deep" / "deeper");
    // Without arranging, this shows what a first start sets up on its own.
    start(false);
    ContainerRecord* group = find(data->HostTree, "Servers");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExpanded());
    EXPECT_EQ(data->HostTree->firstSelected(), find(data->HostTree, "Test server"));
    // The record's flag and the view must agree that the group is open.
    EXPECT_TRUE(view(data->HostTree)->isExpanded(widget(data->HostTree)->model()->indexOf(group)));

    frame()->setGeometry(QRect(30, 40, 760, 520));
    // The geometry is applied asynchronously, so the test waits for the new size.
    ASSERT_TRUE(until([&] { return frame()->geometry().size() == QSize(760, 520); }));
    QWidget* client = m_backend->widgetFor(processValues().ClientWindow);
    QWidget* hostPane = m_backend->widgetFor(data->HostTreeFrame);
    // The panes are laid out anew for the new size.
    ASSERT_TRUE(until([&] {
        return data->HostTreeFrame->rect() ==
               computeLayout(client->width(), client->height()).hostTreeFrame;
    }));
    const int before = hostPane->width();
    // The border between the columns, dragged to the right.
    const QPoint border(hostPane->geometry().right() + 3, hostPane->geometry().center().y());
    QTest::mousePress(client, Qt::LeftButton, {}, border);
    QTest::mouseMove(client, border + QPoint(120, 0));
    QTest::mouseRelease(client, Qt::LeftButton, {}, border + QPoint(120, 0));
    // A 120-pixel drag must widen the pane by more than 110, leaving room for the layout to round.
    ASSERT_TRUE(until([&] { return hostPane->width() > before + 110; }));
    const int hostWidth = hostPane->width();

    // Everything is closed first, then deep and each of its ancestors up to the top are opened, so
    // deep is open and deeper stays closed.
    view(data->LocalTree)->collapseAll();
    ContainerRecord* deep = find(data->LocalTree, "deep");
    ASSERT_NE(deep, nullptr);
    for (ContainerRecord* open = deep; open; open = open->parentRecord()) {
        view(data->LocalTree)->expand(widget(data->LocalTree)->model()->indexOf(open));
    }
    // The group the first start opened is closed, so its state after the restart must come from
    // what was saved.
    view(data->HostTree)->collapse(widget(data->HostTree)->model()->indexOf(group));
    // Taken just before closing: this is the geometry the next start must restore.
    const QRect geometry = frame()->geometry();
    close();

    start(false);
    EXPECT_EQ(frame()->geometry(), geometry);
    // The dragged border between the panes comes back.
    EXPECT_EQ(m_backend->widgetFor(data->HostTreeFrame)->width(), hostWidth);
    EXPECT_FALSE(find(data->HostTree, "Servers")->isExpanded());
    deep = find(data->LocalTree, "deep");
    ASSERT_NE(deep, nullptr);
    EXPECT_TRUE(deep->isExpanded());
    EXPECT_FALSE(find(data->LocalTree, "deeper")->isExpanded());
}

// The tool bar a user of other FTP clients knows; the user's own choice of
// buttons outlasts it.
TEST_F(DesktopWindow, TheToolBarOffersTheUsualButtonsAndKeepsTheUsersChoice) {
    // Labels of the visible buttons, ignoring separators and actions that carry a menu.
    const auto buttons = [&] {
        std::vector<std::string> names;
        for (QAction* action : frame()->toolBar()->actions()) {
            if (action->isVisible() && !action->isSeparator() && action->menu() == nullptr) {
                names.push_back(action->text().toStdString());
            }
        }
        return names;
    };
    start();
    // The last label is taken from the program's string table.
    const std::vector<std::string> usual = {"Open host",        "New host", "Refresh",
                                            "Download",         "Upload",   "Transfer list",
                                            "Cancel transfers", "Log off",  loadString(0x7F06)};
    EXPECT_EQ(buttons(), usual);
    // Refresh lists both sides again.
    openHost();
    writeFile(m_local / "new.txt", "n");
    writeFile(m_server.rootDir() / "new-remote.txt", "n");
    // The bar's third action is triggered; the test then expects both lists to show the newly
    // written files.
    frame()->toolBar()->actions()[2]->trigger();
    ASSERT_TRUE(until([&] {
        return find(data->RemoteFiles, "new-remote.txt") && find(data->LocalFiles, "new.txt");
    }));
    ASSERT_TRUE(idle());

    // The user takes Open host off the bar: so it stays.
    processValues().FrameWindow->setToolBarFlag(0, 0);
    close();
    start();
    std::vector<std::string> chosen(usual.begin() + 1, usual.end());
    EXPECT_EQ(buttons(), chosen);
}

TEST_F(DesktopWindow, ARightClickOnAnUnselectedRowSelectsOnlyThatRow) {
    start();
    openHost();
    click(data->RemoteFiles, "a.txt");
    // Ctrl+click adds b.txt, giving a two-row selection.
    click(data->RemoteFiles, "b.txt", Qt::ControlModifier);
    ASSERT_EQ(selected(data->RemoteFiles).size(), 2u);
    // c.txt is not selected, so the right click must replace the selection with just that row.
    rightClick(data->RemoteFiles, "c.txt");
    EXPECT_EQ(selected(data->RemoteFiles), std::vector<std::string>{"c.txt"});
    // The view's selection must agree with the container's.
    EXPECT_EQ(view(data->RemoteFiles)->selectionModel()->selectedRows().size(), 1);

    click(data->RemoteFiles, "a.txt", Qt::ControlModifier);
    const auto before = selected(data->RemoteFiles);
    ASSERT_EQ(before.size(), 2u);
    // a.txt is already selected, so the selection must stay as it was.
    rightClick(data->RemoteFiles, "a.txt");
    EXPECT_EQ(selected(data->RemoteFiles), before) << "a selected row keeps the selection";
}

// "Edit and upload back" from the remote list's context menu: the editor's save
// brings the question in a real dialog, and Upload sends the copy back.
TEST_F(DesktopWindow, AFileEditedFromTheContextMenuGoesBackWhenTheUserSaysUpload) {
    ::setenv("QORFTP_EDITOR", "true", 1);
    start();
    openHost();
    click(data->RemoteFiles, "a.txt");
    rightClick(data->RemoteFiles, "a.txt", "Edit and upload back");
    // The program watches one edited copy once the editor has started.
    ASSERT_TRUE(until([] { return watchedEditedFiles().size() == 1; }));
    ASSERT_TRUE(idle());
    // The copy starts with the server's content.
    const fs::path copy = watchedEditedFiles()[0];
    EXPECT_EQ(readFile(copy), "remote a.txt");

    // Armed before the write, since the save brings up a modal question whose Upload button is
    // pressed by name.
    whenShown([] { return QApplication::activeModalWidget(); },
              [](QWidget* dialog) {
                  for (auto* button : dialog->findChildren<QPushButton*>()) {
                      if (button->text().remove('&') == "Upload") {
                          button->click();
                      }
                  }
              });
    // This write is the editor's save that the program notices.
    writeFile(copy, "edited in the window\n");
    EXPECT_TRUE(
        until([&] { return readFile(m_server.rootDir() / "a.txt") == "edited in the window\n"; }));
    ASSERT_TRUE(idle());
    ::unsetenv("QORFTP_EDITOR");
}

// F2 renames in place in either file list; F7 and the menus ask for a name and
// make or rename a directory on the server, which the list and the tree show.
TEST_F(DesktopWindow, F2RenamesInPlaceAndF7AndTheMenusNameRemoteDirectories) {
    writeFile(m_local / "x.txt", "x");
    start();
    openHost();
    ASSERT_TRUE(until([&] { return find(data->LocalFiles, "x.txt"); }));
    const struct {
        Container* pane;
        const char* from;
        const char* to;
        fs::path directory;
    } renames[] = {{data->RemoteFiles, "a.txt", "renamed.txt", m_server.rootDir()},
                   {data->LocalFiles, "x.txt", "y.txt", m_local}};
    // Each file list gets the same steps: select, F2 for the inline editor, type, Return, then
    // check disk and list.
    for (const auto& r : renames) {
        SCOPED_TRACE(r.from);
        click(r.pane, r.from);
        key(r.pane, Qt::Key_F2);
        // The inline editor is a QLineEdit inside the viewport.
        auto* editor = view(r.pane)->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(r.to);
        // Return commits the new name.
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(until([&] { return find(r.pane, r.to) && fs::exists(r.directory / r.to); }));
        ASSERT_TRUE(idle());
        EXPECT_FALSE(fs::exists(r.directory / r.from));
        EXPECT_EQ(find(r.pane, r.from), nullptr);
    }

    // The name dialog opens; the name is typed and Enter takes it.
    const auto answer = [](std::uint32_t field, const std::string& name) {
        whenShown([] { return QApplication::activeModalWidget(); },
                  [field, name](QWidget* shown) {
                      auto* dialog = qobject_cast<platform::qt::DialogWindow*>(shown);
                      ASSERT_NE(dialog, nullptr);
                      // Fields are found by their dialog control id, not by their place.
                      auto* entry = qobject_cast<QLineEdit*>(dialog->controlWidget(field));
                      ASSERT_NE(entry, nullptr);
                      entry->clear();
                      QTest::keyClicks(entry, QString::fromStdString(name));
                      QTest::keyClick(entry, Qt::Key_Return);
                  });
    };
    // Armed before F7, whose dialog would otherwise block.
    answer(ID_NEW_REMOTE_DIRECTORY_NAME, "made");
    key(data->RemoteFiles, Qt::Key_F7);
    // Both the list and the host tree must show the new directory.
    ASSERT_TRUE(
        until([&] { return find(data->RemoteFiles, "made") && find(data->HostTree, "made"); }));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(fs::is_directory(m_server.rootDir() / "made"));

    // Rename from the remote list's context menu; the tree's entry follows.
    const QPoint point = at(data->RemoteFiles, find(data->RemoteFiles, "made"));
    QWidget* viewport = view(data->RemoteFiles)->viewport();
    whenShown([] { return QApplication::activePopupWidget(); },
              [&](QWidget* menu) {
                  for (QAction* action : menu->actions()) {
                      if (action->data().toUInt() == CMD_RENAME_REMOTE) {
                          // The name dialog is armed just before trigger, since the trigger is
                          // what opens it.
                          answer(ID_RENAME_REMOTE_NAME, "remade");
                          action->trigger();
                      }
                  }
                  menu->close();
              });
    QTest::mousePress(viewport, Qt::RightButton, {}, point);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, point);
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &event);
    ASSERT_TRUE(
        until([&] { return find(data->RemoteFiles, "remade") && find(data->HostTree, "remade"); }));
    ASSERT_TRUE(idle());
    EXPECT_TRUE(fs::is_directory(m_server.rootDir() / "remade"));
    EXPECT_FALSE(fs::exists(m_server.rootDir() / "made"));
    // The tree's entry is renamed, not duplicated.
    EXPECT_EQ(find(data->HostTree, "made"), nullptr);
}

TEST_F(DesktopWindow, TheHostDialogShowsARealPathWholeAndBrowseTakesTheChosenDirectory) {
    const fs::path chosen = m_dir / "chosen";
    fs::create_directory(chosen);
    start();
    // Selecting the host gives the edit command a target.
    click(data->HostTree, "Test server");
    bool checked = false;
    // A handler for the host dialog. The test expects it to have run by the time sendMessage
    // returns below.
    whenShown(
        [] { return QApplication::activeModalWidget(); },
        [&](QWidget* shown) {
            auto* dialog = qobject_cast<platform::qt::DialogWindow*>(shown);
            ASSERT_NE(dialog, nullptr);
            auto* local = qobject_cast<QLineEdit*>(dialog->controlWidget(ID_HOST_LOCALDIR));
            auto* browse = qobject_cast<QPushButton*>(dialog->controlWidget(ID_HOST_BROWSE));
            ASSERT_TRUE(local && browse);
            EXPECT_TRUE(browse->isVisible());
            // The Browse button stands to the right of the local directory field and overlaps it
            // vertically.
            EXPECT_GT(browse->x(), local->geometry().right()) << "beside the field";
            EXPECT_TRUE(local->geometry().contains(local->x(), browse->geometry().center().y()));
            // The dialog fits the screen's available width.
            EXPECT_LE(dialog->frameGeometry().width(),
                      dialog->screen()->availableGeometry().width());

            // A home directory a few levels down shows whole: with the cursor at its
            // end, its first character still stands at the left edge.
            const QString path =
                QStringLiteral("/home/alexandra/Documents/Projects/website/downloads");
            local->setText(path);
            local->setCursorPosition(static_cast<int>(path.size()));
            // grab() paints the field, and the paint scrolls it to the cursor.
            local->grab(); // a field scrolls to its cursor as it paints
            // If the field had scrolled, the position under its left edge would be past 0.
            EXPECT_EQ(local->cursorPositionAt(
                          QPoint(local->contentsRect().left() + 1, local->height() / 2)),
                      0)
                << "scrolled at a width of " << local->width();
            // Reset to the local folder, so the chooser is expected to open there.
            local->setText(QString::fromStdString(m_local.string()));

            // A second handler, for the directory chooser that Browse opens modally.
            whenShown([] { return QApplication::activeModalWidget(); },
                      [&](QWidget* box) {
                          auto* chooser = qobject_cast<QFileDialog*>(box);
                          ASSERT_NE(chooser, nullptr);
                          EXPECT_EQ(chooser->directory().absolutePath().toStdString(),
                                    m_local.string());
                          chooser->setDirectory(QString::fromStdString(chosen.string()));
                          static_cast<QDialog*>(chooser)->accept(); // as its Choose button does
                          EXPECT_FALSE(chooser->isVisible())
                              << "a directory chooser takes the directory it shows";
                          // If accepting did not close it, reject ends its loop so Browse returns
                          // and the test goes on.
                          if (chooser->isVisible()) {
                              chooser->reject();
                          }
                      });
            // click() returns only after the chooser's loop has ended, so the field already holds
            // the result.
            browse->click();
            EXPECT_EQ(local->text().toStdString(), chosen.string());
            checked = true;
            // Cancelling discards the chosen directory, so the host record keeps its old local
            // directory.
            dialog->reject();
        });
    platform::sendMessage(processValues().ClientWindow, platform::WM_COMMAND, CMD_EDIT_HOST_ENTRY,
                          0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(asHostRecord(find(data->HostTree, "Test server"))->localDir, m_local.string())
        << "the dialog was cancelled";
}

TEST_F(DesktopWindow, TabMovesThroughTheFourPanes) {
    start();
    view(data->HostTree)->setFocus();
    std::vector<Container*> visited;
    // Four Tabs from the host tree; each time, the focused pane, if any, is noted.
    for (int step = 0; step < 4; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        for (Container* pane :
             {data->HostTree, data->LocalTree, data->RemoteFiles, data->LocalFiles}) {
            if (QApplication::focusWidget() == view(pane)) {
                visited.push_back(pane);
            }
        }
    }
    // Sorting by pointer compares the panes visited with all four, whatever their order. A pane
    // visited twice would make the lists differ.
    std::sort(visited.begin(), visited.end());
    std::vector<Container*> all = {data->HostTree, data->LocalTree, data->RemoteFiles,
                                   data->LocalFiles};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(visited, all);
}

// Carries each drag as the window system would, since offscreen there is no
// pointer to follow: the pointer enters the target pane, moves over it and
// drops there when the pane accepts.
class DropOnTargetBackend : public platform::QtBackend {
  public:
    // Called when a pane starts a drag. The pointer is played by hand: enter, then move, and a
    // drop only if the target accepted the move, as a real window system does. The session always
    // ends.
    void runDrag(Container* source) override {
        ++drags;
        // The data the source pane offers for this drag.
        std::unique_ptr<QMimeData> dragData = beginDragSession(source);
        QDragEnterEvent enter(at, Qt::CopyAction, dragData.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, dragData.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        if (move.isAccepted()) {
            QDropEvent drop(at, Qt::CopyAction, dragData.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
        }
        endDragSession();
    }

    // Set by the test before the gesture: where the drop lands, in that widget's coordinates.
    QWidget* target = nullptr;
    QPoint at;
    // Counts drags, so a test can tell the gesture started exactly one.
    int drags = 0;
};

class DragWindow : public DesktopWindow {
  protected:
    // The fixture's m_backend owns the backend; this pointer only gives the test access to its
    // drop target and count.
    std::unique_ptr<platform::QtBackend> makeBackend() override {
        auto backend = std::make_unique<DropOnTargetBackend>();
        m_drops = backend.get();
        return backend;
    }

    DropOnTargetBackend* m_drops = nullptr;
};

TEST_F(DragWindow, ARemoteFileDraggedOntoTheLocalFilesArrivesOnDisk) {
    start();
    openHost();
    g_commands.clear();
    QWidget* localViewport = view(data->LocalFiles)->viewport();
    m_drops->target = localViewport;
    m_drops->at = localViewport->rect().center();

    // The user's gesture on b.txt: press, then move with the button held.
    QWidget* viewport = view(data->RemoteFiles)->viewport();
    const QPoint start = at(data->RemoteFiles, find(data->RemoteFiles, "b.txt"));
    QTest::mousePress(viewport, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 3; ++step) {
        // Each step moves twice the drag threshold further right, so even the first passes it.
        // With a threshold of 10 the pointer goes to +20, +40, +60.
        const QPointF to = start + QPoint(step * QApplication::startDragDistance() * 2, 0);
        // No button changed but the left one is held: a move while dragging.
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, start);

    ASSERT_TRUE(until([&] { return readFile(m_local / "b.txt") == "remote b.txt"; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(m_drops->drags, 1);
    // The drag source is cleared once the drag is over.
    EXPECT_EQ(data->DragSource, 0u);
    // The drop produced a single download command and nothing else.
    EXPECT_EQ(g_commands, std::vector<std::uint32_t>{CMD_DOWNLOAD});
    // Only the dragged file was fetched.
    EXPECT_FALSE(fs::exists(m_local / "a.txt"));
    EXPECT_FALSE(fs::exists(m_local / "c.txt"));
    // The download ends by listing the local directory again.
    EXPECT_TRUE(until([&] { return find(data->LocalFiles, "b.txt") != nullptr; }));
}

// The quick connect bar: a URL typed and Enter pressed, a wrong password through
// the fields and the Connect button, a recent session chosen from its menu, and
// the bar hidden from View > Window.
TEST_F(DesktopWindow, QuickConnectOpensATypedUrlAndOffersItAgain) {
    fs::create_directories(m_server.rootDir() / "pub");
    writeFile(m_server.rootDir() / "pub" / "d.txt", "d");
    start();
    platform::qt::QuickConnectToolBar* bar = frame()->quickConnectBar();
    ASSERT_TRUE(bar->isVisible());
    // Tab walks the bar's own controls and, past the last, returns to a pane
    // (the panes' Tab ring leaves the bar out).
    bar->hostField()->setFocus();
    QTest::keyClick(bar->hostField(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), bar->userField());
    QTest::keyClick(bar->userField(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), bar->hostField());
    bar->connectButton()->setFocus();
    QTest::keyClick(bar->connectButton(), Qt::Key_Tab); // Recent is off: no sessions yet
    EXPECT_EQ(QApplication::focusWidget(), bar->saveButton());
    // Past the bar's last control, focus returns to one of the four panes.
    QTest::keyClick(bar->saveButton(), Qt::Key_Tab);
    const std::vector<QWidget*> panes = {view(data->HostTree), view(data->LocalTree),
                                         view(data->RemoteFiles), view(data->LocalFiles)};
    EXPECT_NE(std::find(panes.begin(), panes.end(), QApplication::focusWidget()), panes.end());
    // Clears the field and types text key by key, as a user would.
    const auto type = [](QLineEdit* field, const std::string& text) {
        field->clear();
        QTest::keyClicks(field, QString::fromStdString(text));
    };
    // User and password inside the URL, with /pub as the start directory.
    type(bar->hostField(),
         "ftp://" + m_server.user() + ":" + m_server.password() + "@" + m_server.host() + "/pub");
    QTest::keyClick(bar->hostField(), Qt::Key_Return);
    ASSERT_TRUE(until([&] {
        // The listing of /pub: its ".." row and d.txt.
        return shown(data->RemoteFiles) == std::vector<std::string>{"..", "d.txt"};
    }));
    ASSERT_TRUE(idle());

    type(bar->hostField(), "ftp://" + m_server.host());
    type(bar->userField(), m_server.user());
    type(bar->passwordField(), "wrong");
    // Host and user as before, but a wrong password, sent with the Connect button this time.
    QTest::mouseClick(bar->connectButton(), Qt::LeftButton);
    // The server's own refusal, as for any host.
    ASSERT_TRUE(until([&] { return statusText(STATUS_FTP).find(": 530 ") != std::string::npos; }))
        << statusText(STATUS_FTP);
    ASSERT_TRUE(idle());
    // A refused login leaves the remote list empty.
    EXPECT_TRUE(shown(data->RemoteFiles).empty());

    // The recent sessions, newest first, without their passwords.
    const QList<QAction*> recent = bar->recentMenu()->actions();
    // Two sessions, the newer first, both shown without passwords.
    ASSERT_EQ(recent.size(), 2);
    const std::string label = "ftp://" + m_server.user() + "@" + m_server.host();
    EXPECT_EQ(recent[0]->text().toStdString(), label);
    EXPECT_EQ(recent[1]->text().toStdString(), label + "/pub");
    // Choosing a session fills the host and user fields and leaves the password empty for the user
    // to type.
    recent[1]->trigger();
    EXPECT_EQ(bar->hostField()->text().toStdString(), "ftp://" + m_server.host() + "/pub");
    EXPECT_EQ(bar->userField()->text().toStdString(), m_server.user());
    EXPECT_TRUE(bar->passwordField()->text().isEmpty());
    type(bar->passwordField(), m_server.password());
    // Return in the password field connects as the Connect button does.
    QTest::keyClick(bar->passwordField(), Qt::Key_Return);
    ASSERT_TRUE(until([&] {
        return shown(data->RemoteFiles) == std::vector<std::string>{"..", "d.txt"};
    }));
    ASSERT_TRUE(idle());

    // Hiding the bar through the frame window's setting hides the widget.
    processValues().FrameWindow->setQuickConnectShown(false);
    EXPECT_FALSE(bar->isVisible());
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen is only the default: a platform set by the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Tests close the frame and start the program again in the same process, so closing the last
    // window must not quit the application.
    application.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
