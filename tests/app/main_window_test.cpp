// The real program with the real Qt window, offscreen: the four panes in their
// grid, a check mark, the status line, and a close that writes the profile.

#include "app/program.h"
#include "platform/profile.h"
#include "platform/qt/qt_backend.h"
#include "shell/command_ids.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"
#include "ui/layout.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// Turns a rectangle whose y is counted up from the parent's bottom edge into Qt's top-left
// geometry; with a parent height of 600, y 0 and cy 100 the Qt top is 600 - 0 - 100 = 500.
QRect qtRect(const platform::Rect& r, int parentHeight) {
    return QRect(r.x, parentHeight - r.y - r.cy, r.cx, r.cy);
}

// Gives each test a fresh temporary directory as its working directory and points XDG_CONFIG_HOME
// into it, so the profile the program writes lands under m_dir/config and is removed with it.
class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qorftp-e2e-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX in place, which is why it gets the string's writable buffer
        // rather than a copy.
        m_dir = ::mkdtemp(pattern.data());
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
        ::setenv("XDG_CONFIG_HOME", (m_dir + "/config").c_str(), 1);
        // processValues() is process-wide state, so it is reset to avoid carrying values from an
        // earlier test into this program start.
        processValues() = ProcessValues{};
    }
    void TearDown() override {
        // The old working directory is restored before the removal, so the tree being deleted is
        // no longer the process's current directory.
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_dir);
    }
    std::string m_dir;
    std::filesystem::path m_previous;
};

TEST_F(MainWindow, FourPanesCheckMarksStatusLineAndCloseWritesTheProfile) {
    platform::QtBackend backend;
    Program program(backend, std::string());
    const std::string include = "/I" + m_dir; // keeps the drive scan small
    const char* argv[] = {"qorftp", include.c_str(), nullptr};
    // The count 2 matches the two real entries of argv; the trailing null only ends the array.
    ASSERT_TRUE(program.start(2, argv));
    auto& windowSystem = *program.windowSystem();
    // Events are processed until the shell has built its window data and the local files pane, the
    // last thing the test needs before looking up widgets.
    ASSERT_TRUE(
        windowSystem.processUntil([] { return mainWindowData() && mainWindowData()->LocalFiles; }));
    MainWindowData* data = mainWindowData();

    auto* frame = qobject_cast<QMainWindow*>(backend.widgetFor(processValues().FrameWindow));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("QORFtp"));
    // The resize only takes effect through the event loop, so pane geometry is checked after the
    // wait below rather than right away.
    frame->resize(903, 640);

    // The panes follow the client's size through WM_SIZE and UM_LAYOUT.
    QWidget* client = backend.widgetFor(processValues().ClientWindow);
    ASSERT_NE(client, nullptr);
    // The local files pane matching its computed rectangle serves as the sign that the layout pass
    // for the new client size has run.
    ASSERT_TRUE(windowSystem.processUntil([&] {
        return data->LocalFiles->rect() ==
               computeLayout(client->width(), client->height()).localFiles;
    }));
    // The layout is computed once more from the settled client size and used as the expected value
    // for all eight windows.
    const PaneLayout layout = computeLayout(client->width(), client->height());
    const struct {
        platform::Window* window;
        platform::Rect expected;
    } panes[] = {
        {data->HostTreeFrame, layout.hostTreeFrame},       {data->HostTree, layout.hostTree},
        {data->LocalTreeFrame, layout.localTreeFrame},     {data->LocalTree, layout.localTree},
        {data->RemoteFilesFrame, layout.remoteFilesFrame}, {data->RemoteFiles, layout.remoteFiles},
        {data->LocalFilesFrame, layout.localFilesFrame},   {data->LocalFiles, layout.localFiles},
    };
    for (const auto& pane : panes) {
        QWidget* widget = backend.widgetFor(pane.window);
        ASSERT_NE(widget, nullptr) << "window " << pane.window->id();
        EXPECT_TRUE(widget->isVisible()) << "window " << pane.window->id();
        // Each expected rectangle is flipped against the client's height, because computeLayout
        // gives bottom-based y values while Qt geometry is top-based.
        EXPECT_EQ(widget->geometry(), qtRect(pane.expected, client->height()))
            << "window " << pane.window->id();
    }
    // The host tree stands top left, the local files bottom right.
    EXPECT_LT(backend.widgetFor(data->HostTree)->y(), backend.widgetFor(data->LocalTree)->y());
    EXPECT_LT(backend.widgetFor(data->LocalTree)->x(), backend.widgetFor(data->LocalFiles)->x());

    // A setting's check mark, and its move when the setting is switched.
    auto menuAction = [&](std::uint32_t id) -> QAction* {
        // Menu actions are matched by the command id stored in their data; the first match is
        // returned, or null if no action carries that id.
        for (QAction* action : frame->menuBar()->findChildren<QAction*>()) {
            if (action->data().toUInt() == id) {
                return action;
            }
        }
        return nullptr;
    };
    // Presence is asserted before the check-mark tests dereference the action.
    ASSERT_NE(menuAction(CMD_SECURITY_ON), nullptr);
    EXPECT_TRUE(menuAction(CMD_SECURITY_ON)->isChecked());
    EXPECT_FALSE(menuAction(CMD_SECURITY_OFF)->isChecked());
    // Triggering goes through the program's command handling; once SecurityOn reads 0, the check
    // mark must have moved from the ON item to the OFF item.
    menuAction(CMD_SECURITY_OFF)->trigger();
    ASSERT_TRUE(windowSystem.processUntil([&] { return data->SecurityOn == 0; }));
    EXPECT_TRUE(menuAction(CMD_SECURITY_OFF)->isChecked());
    EXPECT_FALSE(menuAction(CMD_SECURITY_ON)->isChecked());

    // The clock in the third status field.
    const QString clock = QString::fromStdString(processValues().FrameWindow->statusText(3));
    // Only the length of the clock text is fixed here, at 16 characters, not its format.
    EXPECT_EQ(clock.size(), 16);
    bool shown = false;
    // The label is found by its text, since the test does not rely on which QLabel holds the third
    // field.
    for (QLabel* label : frame->statusBar()->findChildren<QLabel*>()) {
        shown = shown || label->text() == clock;
    }
    EXPECT_TRUE(shown) << "the clock is not in the status line";

    // Closing the window as the user does: the program ends its own loop.
    frame->close();
    // runLoop returns only when the program ends its own loop after the close, and Closing is 1 by
    // then.
    program.runLoop();
    EXPECT_EQ(data->Closing, 1u);
    program.finish();
    // The profile is read after finish(), from the path that follows from the XDG_CONFIG_HOME set
    // in SetUp.
    auto profile = platform::Profile::open(m_dir + "/config/QORFtp/QORFtp.ini");
    // Starting at 1 means the check below fails if the read leaves the value untouched; the 4 is
    // the byte size of the uint32_t, and the call must report 4 bytes read.
    std::uint32_t security = 1;
    ASSERT_EQ(profile->queryData("QORFtp", "SecurityOn", &security, 4), 4u);
    EXPECT_EQ(security, 0u);
    EXPECT_TRUE(profile->queryString("QORFtp", "FrameGeometry").has_value());
}

} // namespace

// QApplication is created before the gtest run, and quitting on the last closed window is turned
// off so that closing the frame leaves ending the loop to the program.
int main(int argc, char** argv) {
    // Headless always, also when the build lists the tests.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
