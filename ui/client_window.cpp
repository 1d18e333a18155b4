/*
 * Dispatches every message of the client window. onCreate allocates the MainWindowData, hangs it
 * on the parent window and posts UM_INIT, so shell setup and the first clock display run only
 * after WM_CREATE has returned. WM_COMMAND is looked up in the command table. The four timers are
 * told apart by the id in mp1. Size changes are turned into a posted UM_LAYOUT, and container
 * notifications go to onContainerControl. Any message or command this procedure does not handle
 * falls through to ToolkitDefWindowProc.
 */
#include "ui/client_window.h"

#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "remote/edit_back.h"
#include "shell/main_window_data.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"
#include "ui/activity_view.h"
#include "ui/commands.h"
#include "ui/container_control.h"
#include "ui/layout.h"
#include "ui/shell_lifecycle.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>

using namespace platform;

namespace {

MsgParam onCreate(WindowHandle window, MsgParam mp1, MsgParam mp2) {
    // Never freed: workers may hold it until the process ends.
    static std::unique_ptr<MainWindowData> instance;
    instance = std::make_unique<MainWindowData>();
    MainWindowData* data = instance.get();
    window->parent()->setUserPointer(data);
    // Copies at most one byte less than AppName holds, so a longer name is cut short and the last
    // byte is left as it was.
    std::strncpy(data->AppName, AppName, sizeof data->AppName - 1);
    data->Profile = processValues().Profile;
    data->LayoutLock = &processValues().LayoutWord;
    data->ToolkitShared = &processValues().ToolkitSharedWord;
    // Posted rather than handled here, so initialization runs once creation has finished and the
    // window fully exists.
    postMessage(window, UM_INIT, 0, 0);
    return ToolkitDefWindowProc(window, WM_CREATE, mp1, mp2);
}

void onCommand(WindowHandle window, MsgParam mp1, MsgParam mp2) {
    // Only the low 16 bits of mp1 carry the command id; for example mp1 0x00010123 gives 0x123.
    const auto commandId = static_cast<std::uint32_t>(mp1 & 0xFFFF);
    if (CommandHandler handler = commandHandler(commandId)) {
        handler(mainWindowData());
        return;
    }
    ToolkitDefWindowProc(window, WM_COMMAND, mp1, mp2);
}

// A null worker means the view code needs no fill, so no worker starts.
void onRefresh(MsgParam viewCode) {
    if (WorkerFunction worker = refreshWorker(viewCode)) {
        startWorker(worker, mainWindowData());
    }
}

// Shows the date and time, and sets the clock's timer for the minute's turn: a
// fixed interval from start-up would leave the clock up to a minute behind.
void runClock(WindowHandle window) {
    const auto now = std::chrono::system_clock::now();
    setStatusText(STATUS_CLOCK, clockText(std::chrono::system_clock::to_time_t(now)));
    // The clock's timer is set again on every run with a fresh delay, so each tick is measured
    // from the current time.
    WindowSystem::instance().startTimer(window, CLOCK_TIMER_ID, clockDelayMs(now));
}

} // namespace

MsgParam clientWindowProc(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    switch (id) {
    case WM_CREATE:
        return onCreate(window, mp1, mp2);
    case WM_SIZE:
        // Posted, so layoutPanes runs after the default processing of the size change has
        // returned.
        postMessage(window, UM_LAYOUT, mp1, mp2);
        return ToolkitDefWindowProc(window, id, mp1, mp2);
    case WM_COMMAND:
        onCommand(window, mp1, mp2);
        return 0;
    case WM_TIMER:
        // A timer id not listed here reaches only the default procedure below.
        if (mp1 == CLOCK_TIMER_ID) {
            runClock(window);
        } else if (mp1 == LOCAL_LISTING_TIMER_ID) {
            onLocalListingTimer(window);
        } else if (mp1 == PROGRESS_TIMER_ID) {
            showTransferProgress(mainWindowData());
        } else if (mp1 == EDIT_SETTLE_TIMER_ID) {
            checkEditedFiles(mainWindowData());
        }
        return ToolkitDefWindowProc(window, id, mp1, mp2);
    case WM_CLOSE:
        // mp1 is passed on unchanged, and returning 0 keeps the default close processing from
        // running.
        closeRequested(mainWindowData(), mp1);
        return 0;
    case WM_CONTROL:
        return onContainerControl(window, mp1, mp2);
    case WM_MENUEND:
        // The context menus belong to the backend, which frees them when they close.
        return ToolkitDefWindowProc(window, id, mp1, mp2);
    case FTPM_PROGRESS:
        // Field 2 keeps the worker's text; the bar beside it shows the figures.
        showTransferProgress(mainWindowData());
        return 0;
    case UM_LOG:
        takeLogLinesIntoPane();
        return 0;
    case UM_LOCAL_DIRECTORY_CHANGED:
        // The listing itself runs when this timer fires, through onLocalListingTimer.
        WindowSystem::instance().startTimer(window, LOCAL_LISTING_TIMER_ID, LOCAL_CHANGE_DELAY_MS);
        return 0;
    case UM_EDITED_FILE_CHANGED:
        editedFilesChanged();
        return 0;
    case UM_INIT:
        initializeShell(mainWindowData(), window);
        // Runs after initializeShell, so the first clock text is set once the shell is ready.
        runClock(window);
        return ToolkitDefWindowProc(window, id, mp1, mp2);
    case UM_REFRESH:
        onRefresh(mp1);
        return 0;
    case UM_LAYOUT:
        layoutPanes(mainWindowData(), window);
        return 0;
    case WM_CONTROLPOINTER:
    case WM_BUTTON1DOWN:
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
        return onClientPointer(mainWindowData(), window, id, mp1);
    // The status field shows text only when the error maps to a string id and mp2 does not mark
    // the error as already shown.
    case UM_FTPERROR:
        if (const std::uint32_t stringId = ftpErrorStringId(mp1);
            stringId && mp2 != FTPERROR_SHOWN) {
            setStatusText(STATUS_FTP, loadString(stringId));
        }
        return 0;
    default:
        return ToolkitDefWindowProc(window, id, mp1, mp2);
    }
}
