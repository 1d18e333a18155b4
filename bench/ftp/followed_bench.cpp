// Times one binary download as the program runs it: on a worker thread, with
// the real window (offscreen) following it, the transfer bar beside status
// field 2 and the message log pane taking its lines (shown or hidden); or the
// same download with neither, for the difference.
//
//   qorftp_followed_bench HOST[:PORT] USER PASSWORD REMOTE LOCAL bare|hidden|shown
//
// PASSWORD "-" takes the password from QORFTP_FTP_PASSWORD. Prints the bytes,
// the seconds, how many times the bar was drawn anew, how many lines the log
// took and the processor seconds the program spent.

#include "ftp/ftp_library.h"
#include "platform/frame.h"
#include "platform/qt/qt_backend.h"
#include "platform/resources.h"
#include "platform/window_system.h"
#include "shell/message_log.h"
#include "shell/process_values.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "ui/activity_view.h"

#include <QApplication>

#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

int g_barUpdates = 0;

// What the client window does with the messages of a transfer.
platform::MsgParam benchWindowProc(platform::WindowHandle, platform::MsgId id,
                                   platform::MsgParam mp1, platform::MsgParam) {
    if (id == FTPM_PROGRESS || (id == platform::WM_TIMER && mp1 == PROGRESS_TIMER_ID)) {
        showTransferProgress(nullptr);
        ++g_barUpdates;
    } else if (id == UM_LOG) {
        takeLogLinesIntoPane();
    }
    return 0;
}

// The processor time of the whole process so far, every thread: what following
// the download costs shows here even when other work on the machine blurs the
// wall-clock time.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

long long fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: qorftp_followed_bench HOST[:PORT] USER PASSWORD REMOTE LOCAL "
                             "bare|hidden|shown\n");
        return 2;
    }
    const std::string host = argv[1];
    const std::string user = argv[2];
    std::string password = argv[3];
    if (password == "-") {
        const char* fromEnvironment = std::getenv("QORFTP_FTP_PASSWORD");
        password = fromEnvironment != nullptr ? fromEnvironment : "";
    }
    const std::string remote = argv[4];
    const std::string local = argv[5];
    const std::string mode = argv[6];
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    const auto module = platform::ResourceModule::load(QORFTP_BENCH_RCC);
    platform::QtBackend backend;
    platform::WindowSystem windowSystem(backend);
    const auto frame = platform::createStdWindow(&benchWindowProc, platform::FID_CLIENT, nullptr);
    platform::StatusFieldDef fields[3];
    fields[0].width = 35;
    fields[1].width = 35;
    fields[2].width = -1;
    frame->setStatusFields(fields, 3);
    processValues().ResourceModule = module.get();
    processValues().FrameWindow = frame.get();
    processValues().ClientWindow = frame->client();
    frame->logPane().setShown(mode == "shown");
    frame->show();
    if (mode != "bare") {
        registerFtpProgressWindow(frame->client());
        startMessageLog(frame->client());
    }

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = cpuSeconds();
    std::atomic<int> result{-1};
    std::thread worker([&] {
        RunningTransfer transfer(TransferDirection::Download, host, remote, 0);
        const int done = ftpGet(host, user, password, "", local, remote, "w", FTP_TYPE_BINARY);
        transfer.finished(done == 0);
        result = done;
    });
    windowSystem.processUntil([&] { return result.load() != -1; }, std::chrono::hours(1));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    worker.join();
    const double cpu = cpuSeconds() - cpuStart;
    windowSystem.processPending();
    ftpLogoff();
    if (result != 0) {
        std::fprintf(stderr, "download failed with error code %u\n", ftpErrorCode());
        return 1;
    }
    std::printf("bytes %lld seconds %.3f bar %d lines %zu cpu %.3f\n", fileSize(local), seconds,
                g_barUpdates, frame->logPane().lines().size(), cpu);
    processValues() = ProcessValues{};
    return 0;
}
