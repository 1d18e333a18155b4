// Renders the main window offscreen with a demo server open, as the README
// shows it:  qorftp_screenshot OUTPUT.png   (scripts/screenshot runs it).

#include "app/program.h"
#include "fixtures/ftp_test_server.h"
#include "platform/qt/container_tree_view.h"
#include "platform/qt/container_widget.h"
#include "platform/qt/qt_backend.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace qorftp::test;

namespace {

// Processes events until the condition holds or 20 seconds pass, and returns whether the condition
// held.
bool until(const std::function<bool()>& condition) {
    return platform::WindowSystem::instance().processUntil(condition, std::chrono::seconds(20));
}

// Writes size 'x' bytes, so the panes list files with these exact sizes.
void writeSample(const fs::path& path, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(size, 'x');
}

// Searches depth first: each record's children are searched before the next record, and the first
// record whose text matches is returned, or null.
platform::ContainerRecord* find(platform::Container* pane, std::string_view text,
                                platform::ContainerRecord* under = nullptr) {
    for (auto* record = pane->firstChild(under); record; record = pane->nextRecord(record)) {
        if (record->text() == text) {
            return record;
        }
        if (auto* inside = find(pane, text, record)) {
            return inside;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    // Anything other than exactly one output path prints the usage and ends with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // The output path is made absolute now, because the working directory changes to the temporary
    // tree below.
    const std::string output = fs::absolute(argv[1]).string();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);

    std::string pattern = (fs::temp_directory_path() / "qorftp-screenshot-XXXXXX").string();
    const fs::path dir = ::mkdtemp(pattern.data());
    const fs::path home = dir / "home";
    const fs::path local = home / "Downloads" / "QORFtp demo";
    fs::create_directories(local);
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    fs::current_path(dir);
    // Stays 1 unless the program starts and the image is saved.
    int status = 1;
    {
        // The server and the program live in this block, so both are gone before the temporary
        // tree is removed.
        FtpTestServer server;
        const fs::path root = server.rootDir();
        writeSample(root / "welcome.txt", 412);
        writeSample(root / "release-notes.html", 18230);
        writeSample(root / "screenshot.png", 734003);
        writeSample(root / "qorftp-source.tar.gz", 5242880 + 734003);
        writeSample(root / "docs" / "readme.txt", 120);
        writeSample(root / "archive" / "old.txt", 64);
        writeSample(local / "notes.txt", 2300);
        writeSample(local / "photo.jpg", 1830000);
        // Seeds the working directory with the two files the program reads, the second naming the
        // test server's host, the local directory and the server's login, which gives the host
        // tree its "Demo server" entry.
        std::ofstream(dir / "QORFTPG.ASC") << "1;0;Demo\n\n";
        std::ofstream(dir / "QORFTPP.ASC")
            << "2;1;Demo server;ftp://" << server.host() << ";/; ;" << local.string() << ";1;"
            << server.user() << ";" << server.password() << "; \n\n";

        processValues() = ProcessValues{};
        platform::QtBackend backend;
        Program program(backend, std::string());
        const std::string include = "/I" + local.string();
        const char* args[] = {"qorftp", include.c_str(), nullptr};
        if (program.start(2, args)) {
            // The wait's result is ignored; the picture is taken even if the trees never fill.
            until([] {
                MainWindowData* data = mainWindowData();
                return data && data->HostTree && data->HostTree->recordCount() > 1 &&
                       data->LocalTree->recordCount() > 0 &&
                       processValues().FrameWindow->busyCount() == 0;
            });
            MainWindowData* data = mainWindowData();
            QWidget* window = backend.widgetFor(processValues().FrameWindow);
            window->resize(1100, 680);
            for (platform::Container* pane : {data->HostTree, data->LocalTree}) {
                qobject_cast<platform::qt::ContainerWidget*>(backend.widgetFor(pane))
                    ->view()
                    ->expandAll();
            }
            // Selects the host entry and sends Return to the focused view, opening the server as a
            // keyboard user would.
            data->HostTree->setSelected(find(data->HostTree, "Demo server"), true);
            auto* hosts =
                qobject_cast<platform::qt::ContainerWidget*>(backend.widgetFor(data->HostTree));
            hosts->view()->setFocus();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(hosts->view(), &enter);
            // Waits for the remote listing to hold at least four entries and for the frame to stop
            // being busy.
            until([&] {
                return data->RemoteFiles->recordCount() >= 4 &&
                       processValues().FrameWindow->busyCount() == 0;
            });
            data->RemoteFiles->sortRecords({0, true});
            data->RemoteFiles->setSelected(find(data->RemoteFiles, "qorftp-source.tar.gz"), true);
            auto* remote =
                qobject_cast<platform::qt::ContainerWidget*>(backend.widgetFor(data->RemoteFiles));
            remote->view()->setFocus();
            // The condition never holds, so this always runs the full 20 seconds of event
            // processing.
            until([] { return false; }); // let every pane paint
            // grab() renders the window offscreen; a failed save leaves status at 1.
            status = window->grab().save(QString::fromStdString(output)) ? 0 : 1;
            window->close();
            // Closing and then running the loop lets the program take its normal close path before
            // finish().
            program.runLoop();
        }
        program.finish();
    }
    // Leaves the temporary tree before deleting it.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    if (status == 0) {
        std::printf("%s\n", output.c_str());
    }
    return status;
}
