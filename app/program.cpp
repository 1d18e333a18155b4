#include "app/program.h"

#include "app/frame_tables.h"
#include "app/options.h"
#include "platform/termination_signals.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "ui/client_window.h"
#include "ui/shell_lifecycle.h"

#include <sys/prctl.h>

#include <cstdio>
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

Program::Program(Backend& backend, std::string executableDir)
    : m_backend(backend), m_executableDir(std::move(executableDir)) {}

Program::~Program() = default;

bool Program::start(int argc, const char* const* argv) {
    // Passwords, unlocked SSH keys and TLS sessions live in this process's
    // memory for the whole run: no core dump may write them to disk, and no
    // other process of the user may read them through ptrace or /proc.
    ::prctl(PR_SET_DUMPABLE, 0);
    ProcessValues& values = processValues();
    if (answerInformationRequest(argc, argv)) {
        return false; // nothing started, nothing touched: exit status 0
    }
    if (const std::string complaint = parseOptions(argc, argv, values); !complaint.empty()) {
        std::fprintf(stderr, "%s\n", complaint.c_str());
        m_exitCode = BadOptionExitCode;
        return false;
    }

    m_module = ResourceModule::load(ResourceModule::defaultPath(m_executableDir));
    if (!m_module) {
        return false; // no window, profile untouched
    }
    values.ResourceModule = m_module.get();
    m_profile = ToolkitOpenProfile();
    values.Profile = m_profile.get();
    if (!Qor3Init()) {
        return false;
    }
    QoriInit();

    m_windowSystem = std::make_unique<WindowSystem>(m_backend);
    m_frame = createStdWindow(clientWindowProc, FID_CLIENT, m_module->loadMenu(MENU_BAR));
    values.FrameWindow = m_frame.get();
    values.ClientWindow = m_frame->client();
    // Until the backend reports the real size, the panes are laid out for this one.
    m_frame->client()->setRect({0, 0, DefaultClientWidth, DefaultClientHeight});

    FrameAttach(m_frame.get());
    FrameInfo info;
    std::strncpy(info.AppName, AppName, sizeof info.AppName - 1);
    info.module = m_module.get();
    info.profile = m_profile.get();
    sendMessage(m_frame.get(), TKM_SETFRAMEINFO, toParam(&info), 0);
    const auto toolBar = toolBarTable();
    m_frame->setToolBar(toolBar.data(), toolBar.size());
    StatusLineCreate(m_frame.get());
    const auto statusFields = statusLineTable(m_module.get());
    m_frame->setStatusFields(statusFields.data(), statusFields.size());

    // The help window's own title; a module without one names it after the program.
    std::string title = m_module->loadString(STR_HELP_TITLE);
    if (title.empty()) {
        title = m_module->loadString(STR_TITLE);
    }
    m_helpCreated = ToolkitHelp(m_module.get(), title.c_str(), "QORFTP.HLP", m_frame.get(), &m_help,
                                1, HelpTableId);
    if (!m_helpCreated) {
        return false;
    }
    values.HelpInstance = m_help.get();
    // A signal closes without a question: nobody may be there to answer it.
    postOnTerminationSignals(values.ClientWindow, WM_CLOSE, CLOSE_UNASKED);
    return true;
}

void Program::runLoop() {
    if (m_windowSystem && m_helpCreated) {
        m_windowSystem->runMessageLoop();
    }
}

int Program::finish() {
    ProcessValues& values = processValues();
    restoreTerminationSignals();
    if (m_helpCreated) {
        ToolkitHelp(nullptr, nullptr, nullptr, m_frame.get(), &m_help, 0, 0);
        values.HelpInstance = nullptr;
    }
    if (m_frame) {
        const bool workersEnded = releaseLists(mainWindowData(), workerWait());
        StatusLineDestroy(m_frame.get());
        FrameDetach(m_frame.get());
        if (!workersEnded) {
            // A worker stuck past the wait could still touch the windows: end here,
            // with the settings on disk, rather than free what it may use.
            m_profile->close();
            std::_Exit(0);
        }
        m_frame.reset();
    }
    values.FrameWindow = nullptr;
    values.ClientWindow = nullptr;
    m_windowSystem.reset();
    if (m_profile) {
        m_profile->close();
    }
    values.Profile = nullptr;
    values.ResourceModule = nullptr;
    m_profile.reset();
    m_module.reset();
    return m_exitCode;
}

int runProgram(int argc, const char* const* argv, Backend& backend,
               const std::string& executableDir) {
    Program program(backend, executableDir);
    if (program.start(argc, argv)) {
        program.runLoop();
    }
    return program.finish();
}
