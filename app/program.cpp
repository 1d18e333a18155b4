#include "app/program.h"

#include "app/frame_tables.h"
#include "app/options.h"
#include "app/process_values.h"
#include "platform/termination_signals.h"
#include "platform/toolkit.h"
#include "platform/window_system.h"
#include "ui/client_window.h"
#include "ui/shell_lifecycle.h"
#include "ui/user_messages.h"

#include <cstdlib>
#include <cstring>

using namespace platform;

namespace {

constexpr std::uint32_t HelpTableId = 1000;
constexpr int DefaultClientWidth = 960;
constexpr int DefaultClientHeight = 600;

// How long the end waits for workers still running (the FTP library's logoff makes
// them give up promptly; this only bounds a worker stuck elsewhere).
std::chrono::milliseconds workerWait() {
    if (const char* env = std::getenv("QORFTP_SHUTDOWN_WAIT_MS"); env && *env) {
        return std::chrono::milliseconds(std::strtol(env, nullptr, 10));
    }
    return std::chrono::seconds(30);
}

} // namespace

int runProgram(int argc, const char* const* argv, Backend& backend, const std::string& executableDir) {
    ProcessValues& values = processValues();
    parseOptions(argc, argv, values);

    std::unique_ptr<ResourceModule> module = ResourceModule::load(ResourceModule::defaultPath(executableDir));
    if (!module) {
        return 0; // no window, profile untouched
    }
    values.ResourceModule = module.get();
    std::unique_ptr<Profile> profile = ToolkitOpenProfile();
    values.Profile = profile.get();
    if (!Qor3Init()) {
        profile->close();
        return 0;
    }
    QoriInit();

    WindowSystem windowSystem(backend);
    std::unique_ptr<Frame> frame = createStdWindow(clientWindowProc, FID_CLIENT, module->loadMenu(MENU_BAR));
    values.FrameWindow = frame.get();
    values.ClientWindow = frame->client();
    // Until the backend reports the real size, the panes are laid out for this one.
    frame->client()->setRect({0, 0, DefaultClientWidth, DefaultClientHeight});

    FrameAttach(frame.get());
    FrameInfo info;
    std::strncpy(info.AppName, AppName, sizeof info.AppName - 1);
    info.module = module.get();
    info.profile = profile.get();
    sendMessage(frame.get(), TKM_SETFRAMEINFO, toParam(&info), 0);
    const auto toolBar = toolBarTable();
    frame->setToolBar(toolBar.data(), toolBar.size());
    StatusLineCreate(frame.get());
    const auto statusFields = statusLineTable(module.get());
    frame->setStatusFields(statusFields.data(), statusFields.size());

    std::unique_ptr<HelpInstance> help;
    const std::string title = module->loadString(STR_TITLE);
    if (ToolkitHelp(module.get(), title.c_str(), "QORFTP.HLP", frame.get(), &help, 1, HelpTableId)) {
        values.HelpInstance = help.get();
        postOnTerminationSignals(values.ClientWindow, WM_CLOSE);
        windowSystem.runMessageLoop();
        restoreTerminationSignals();
        ToolkitHelp(nullptr, nullptr, nullptr, frame.get(), &help, 0, 0);
        values.HelpInstance = nullptr;
    }

    const bool workersEnded = releaseLists(mainWindowData(), workerWait());
    StatusLineDestroy(frame.get());
    FrameDetach(frame.get());
    if (!workersEnded) {
        // A worker stuck past the wait could still touch the windows: end here,
        // with the settings on disk, rather than free what it may use.
        profile->close();
        std::_Exit(0);
    }
    frame.reset();
    values.FrameWindow = nullptr;
    values.ClientWindow = nullptr;
    profile->close();
    values.Profile = nullptr;
    values.ResourceModule = nullptr;
    return 0;
}
