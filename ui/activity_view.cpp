/*
 * Drives the transfer bar and the log pane from the window thread. initializeActivityView has to
 * run first: it sets the pane's texts, restores its visibility from the profile, drops log lines
 * left from before, starts the message log and resets the timer flag and the rate meter. After
 * that, each FTPM_PROGRESS or progress-timer tick calls showTransferProgress. It reads
 * transferTotals, keeps the progress timer running only while a transfer runs, and feeds the moved
 * bytes into g_rate to get a rate. The log commands show, hide or empty the pane, and toggling
 * also updates the menu check mark and the profile.
 */
#include "ui/activity_view.h"

#include "platform/window_system.h"
#include "shell/command_ids.h"
#include "shell/message_log.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/transfer_activity.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <cmath>

using namespace platform;

namespace {

// String ids given to loadString; fillIn puts the listed values into the loaded text, as barText
// does with sizes, counts and durations.
constexpr std::uint32_t STR_DONE_OF_TOTAL = 0x4C0;
constexpr std::uint32_t STR_RATE = 0x4C1;
constexpr std::uint32_t STR_TIME_LEFT = 0x4C2;
constexpr std::uint32_t STR_CANCEL = 0x4C3;
constexpr std::uint32_t STR_CANCEL_HINT = 0x4C4;
constexpr std::uint32_t STR_LOG_TITLE = 0x4C5;
constexpr std::uint32_t STR_LOG_CLEAR = 0x4C6;
constexpr std::uint32_t STR_FILES_OF_TOTAL = 0x7C0;

constexpr char KeyLogShown[] = "LogShown";

// Window thread only.
TransferRate g_rate;
// Mirrors whether PROGRESS_TIMER_ID is set, so runProgressTimer calls startTimer or stopTimer only
// when the state changes and not on every progress message.
bool g_timerRunning = false;

void runProgressTimer(bool run) {
    // With no window system the flag stays unchanged, so a later call with the same request tries
    // again.
    if (run == g_timerRunning || !WindowSystem::exists()) {
        return;
    }
    g_timerRunning = run;
    if (run) {
        WindowSystem::instance().startTimer(processValues().ClientWindow, PROGRESS_TIMER_ID,
                                            PROGRESS_INTERVAL_MS);
    } else {
        WindowSystem::instance().stopTimer(processValues().ClientWindow, PROGRESS_TIMER_ID);
    }
}

// "3.0 MiB of 10.0 MiB, 1.5 MiB/s, 0:05 left": what is known of it; a batch
// starts with its files ("12 of 80 files, ...").
std::string barText(const TransferTotals& totals, bool totalKnown, double rate) {
    std::string text;
    // A filesTotal of zero means the transfer is not counted in files, so the text has no files
    // prefix.
    if (totals.filesTotal > 0) {
        text = fillIn(loadString(STR_FILES_OF_TOTAL),
                      {std::to_string(totals.filesDone), std::to_string(totals.filesTotal)}) +
               ", ";
    }
    text += totalKnown ? fillIn(loadString(STR_DONE_OF_TOTAL),
                                {sizeText(totals.done), sizeText(totals.total)})
                       : sizeText(totals.done);
    // A rate under 1 adds neither rate nor time left, and this also keeps the division below from
    // dividing by zero or by a tiny fraction.
    if (rate >= 1) {
        text += ", " + fillIn(loadString(STR_RATE), {sizeText(static_cast<std::uint64_t>(rate))});
        if (totalKnown) {
            // totalKnown guarantees done is at most total, so the difference is not negative; for
            // example 7,000,000 left at 1,500,000 gives 4.67, rounded up to 5.
            const double left = std::ceil(static_cast<double>(totals.total - totals.done) / rate);
            text += ", " + fillIn(loadString(STR_TIME_LEFT),
                                  {durationText(static_cast<std::uint64_t>(left))});
        }
    }
    return text;
}

// Keeps the menu check mark and the stored value in step with the pane's new state;
// initializeActivityView reads the same four-byte value back.
void rememberLogShown(MainWindowData* data, bool shown) {
    if (data->Menu) {
        data->Menu->setItemChecked(CMD_VIEW_LOG, shown, true);
    }
    if (data->Profile) {
        const std::uint32_t value = shown ? 1 : 0;
        data->Profile->writeData(AppName, KeyLogShown, &value, sizeof value);
    }
}

} // namespace

void initializeActivityView(MainWindowData* data, WindowHandle client) {
    Frame* frame = processValues().FrameWindow;
    LogPane& pane = frame->logPane();
    pane.setTexts({loadString(STR_LOG_TITLE), loadString(STR_LOG_CLEAR), CMD_CLEAR_LOG});
    // Starts at 0, so with no profile the pane starts hidden.
    std::uint32_t shown = 0;
    if (data->Profile) {
        data->Profile->queryData(AppName, KeyLogShown, &shown, sizeof shown);
    }
    pane.setShown(shown != 0);
    if (data->Menu) {
        data->Menu->setItemChecked(CMD_VIEW_LOG, shown != 0, true);
    }
    takeLogLines(); // whatever an earlier window left behind
    startMessageLog(client);
    // Cleared here so that the first progress message sets the timer again and the rate meter
    // starts from reset.
    g_timerRunning = false;
    g_rate.reset();
}

void showTransferProgress(MainWindowData*) {
    Frame* frame = processValues().FrameWindow;
    if (!frame) {
        return;
    }
    const TransferTotals totals = transferTotals();
    TransferBar bar;
    bar.cancelCommand = CMD_CANCEL_TRANSFERS;
    bar.cancelText = loadString(STR_CANCEL);
    bar.cancelHint = loadString(STR_CANCEL_HINT);
    // With nothing running, the timer stops and the rate resets, so the next run measures its own
    // rate.
    if (totals.running == 0) {
        runProgressTimer(false);
        g_rate.reset();
        // No byte moves, but a worker may wait for a server (a connection, a
        // reply): the bar shows it busy, and Cancel or Esc ends the wait.
        bar.shown = serverWorkersRunning() > 0;
        // An empty TransferBar takes the bar away.
        frame->setTransferBar(bar.shown ? bar : TransferBar{});
        return;
    }
    runProgressTimer(true);
    const double rate = g_rate.update(std::chrono::steady_clock::now(), totals.moved);
    // A total of zero, or done running past total, makes the size unknown: permille -1 and only
    // the bytes done appear in the text.
    const bool totalKnown = totals.total > 0 && totals.done <= totals.total;
    bar.shown = true;
    // Example: 3,000,000 of 10,000,000 bytes done gives 300.
    bar.permille = totalKnown ? static_cast<int>(static_cast<double>(totals.done) * 1000 /
                                                 static_cast<double>(totals.total))
                              : -1;
    bar.text = barText(totals, totalKnown, rate);
    frame->setTransferBar(bar);
}

void takeLogLinesIntoPane() {
    if (Frame* frame = processValues().FrameWindow) {
        frame->logPane().append(takeLogLines());
    }
}

void cancelTransfersCommand(MainWindowData*) {
    cancelRunningTransfers();
}

void toggleLogCommand(MainWindowData* data) {
    LogPane& pane = processValues().FrameWindow->logPane();
    pane.setShown(!pane.shown());
    // Called after the toggle, so pane.shown() already gives the new state to store.
    rememberLogShown(data, pane.shown());
}

void clearLogCommand(MainWindowData*) {
    processValues().FrameWindow->logPane().clear();
}
