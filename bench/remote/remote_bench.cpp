// Lists one remote directory end to end, as the user's open of a host does: the
// program's shell runs with its real window backend (offscreen), a host entry is
// selected, UM_REFRESH 2 starts the listing worker, and the clock stops when the
// worker has ended and the remote file list holds every entry. Prints the seconds
// and the heap the listing left in use (records, model, view), in bytes per record.
//
//   QT_QPA_PLATFORM=offscreen qorftp_remote_bench HOST[:PORT] USER REMOTE_DIR EXPECTED_FILES
//
// The password comes from QORFTP_FTP_PASSWORD (kept out of the process list).

#include "app/program.h"
#include "hostdir/host_record.h"
#include "platform/window_system.h"
#include "shell/directory_path.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#ifdef QORFTP_BENCH_QT
#include "platform/qt/qt_backend.h"
#include <QApplication>
#else
#include "platform/testing/test_backend.h"
#include <QCoreApplication>
#endif

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <unistd.h>

namespace {

// Bytes of the heap in use, small blocks and mapped ones alike.
double heapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: qorftp_remote_bench HOST[:PORT] USER REMOTE_DIR EXPECTED_FILES\n");
        return 2;
    }
    const char* password = std::getenv("QORFTP_FTP_PASSWORD");
    const std::size_t expected = std::strtoull(argv[4], nullptr, 10);

    // The program writes its profile and host files where it runs: a scratch place.
    std::string work =
        (std::filesystem::temp_directory_path() / "qorftp-remote-bench-XXXXXX").string();
    if (!::mkdtemp(work.data())) {
        return 1;
    }
    std::filesystem::current_path(work);
    ::setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);

#ifdef QORFTP_BENCH_QT
    QApplication application(argc, argv);
    application.setQuitOnLastWindowClosed(false);
    platform::QtBackend backend;
    const char* model = "Qt container model";
#else
    QCoreApplication application(argc, argv);
    platform::TestBackend backend;
    const char* model = "core container";
#endif
    // The drive scan stays in the scratch directory.
    std::snprintf(processValues().IncludePath, sizeof processValues().IncludePath, "%s",
                  work.c_str());
    Program program(backend, QCoreApplication::applicationDirPath().toStdString());
    const char* programArgv[] = {"qorftp", nullptr};
    if (!program.start(1, programArgv)) {
        std::fprintf(stderr, "the program did not start (QORFTP_RESOURCES?)\n");
        std::filesystem::current_path("/");
        std::filesystem::remove_all(work);
        return 1;
    }
    auto& windows = platform::WindowSystem::instance();
    windows.processUntil([] { return mainWindowData() && mainWindowData()->TransferList; });
    windows.processUntil([] { return runningWorkers() == 0; }, std::chrono::seconds(60));
    MainWindowData* data = mainWindowData();

    auto host = std::make_unique<HostRecord>();
    host->kind = HOST_ENTRY;
    host->name = "bench";
    host->hostName = argv[1];
    host->userId = argv[2];
    host->password = password ? password : "";
    host->remoteDir = argv[3];
    data->HostTree->setSelected(data->HostTree->insertRecord(std::move(host), nullptr, true), true);
    windows.processPending();

    // The window thread sleeps in its event loop as in the program, waking for the
    // worker's messages (and a short tick), instead of spinning beside the worker.
    QTimer tick;
    tick.start(2);
    // The way up ("..") stands above the files of a directory below the top.
    const std::size_t wayUp = parentDirectory(argv[3]).empty() ? 0 : 1;
    const double heapBefore = heapInUse();
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::minutes(5);
    platform::postMessage(processValues().ClientWindow, UM_REFRESH, VIEW_REMOTE_FILES, 0);
    bool done = false;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        done = runningWorkers() == 0 && data->RemoteFiles->recordCount() >= expected + wayUp;
    }
    tick.stop();
    windows.processPending();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t rows = data->RemoteFiles->recordCount();
    const std::size_t listed = rows > wayUp ? rows - wayUp : 0;
    const double bytesPerRecord =
        (heapInUse() - heapBefore) / static_cast<double>(listed ? listed : 1);

    platform::postMessage(processValues().ClientWindow, platform::WM_CLOSE, 0, 0);
    program.runLoop();
    program.finish();
    std::filesystem::current_path("/");
    std::filesystem::remove_all(work);
    if (!done || listed != expected) {
        std::fprintf(stderr, "listed %zu of %zu entries\n", listed, expected);
        return 1;
    }
    std::printf("%.3f %.0f\n", seconds, bytesPerRecord);
    std::fprintf(stderr, "listed %zu entries into the %s\n", listed, model);
    return 0;
}
