/*
 * Brings the whole program up for each test on the headless backend and tears it down again. SetUp
 * makes a fresh temporary directory the working directory, the configuration root and the
 * drive-scan limit, lets the subclass's configure() prepare files or options, then starts Program
 * and waits for the transfer list. command() sends to the client window at once, post() queues and
 * drains, and waitFor() and settle() pump messages until a condition holds. TearDown closes the
 * window unless a test already did, finishes the program and deletes the directory.
 */
#include "support/shell_fixture.h"

#include "app/program.h"
#include "shell/process_values.h"
#include "shell/user_messages.h"
#include "shell/worker.h"

#include <QCoreApplication>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {} // namespace

// The objects are function statics, so the application is built at most once per process, and its
// argc and argv stay alive as long as it does, which QCoreApplication requires.
void ensureTestApplication() {
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "qorftp-tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }
}

namespace {

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qorftp-test-XXXXXX").string();
    // mkdtemp fills in the six X's in place; on failure the empty string comes back and SetUp's
    // assertion stops the test.
    const char* made = ::mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

} // namespace

struct ShellFixture::Running {
    std::unique_ptr<Program> program;
};

ShellFixture::ShellFixture() = default;
ShellFixture::~ShellFixture() = default;

void ShellFixture::SetUp() {
    ensureTestApplication();
    m_tempDir = makeTempDir();
    ASSERT_FALSE(m_tempDir.empty());
    // The old directory is kept for TearDown; relative file names in configure() and in the
    // program resolve inside the temporary one from here on.
    m_previousDir = std::filesystem::current_path().string();
    std::filesystem::current_path(m_tempDir);
    ::setenv("XDG_CONFIG_HOME", (m_tempDir + "/config").c_str(), 1);
    ::unsetenv("QORFTP_KEY_FILE");

    // Options restart from defaults for each test, before configure() may change them, so nothing
    // carries over from an earlier test.
    processValues() = ProcessValues{};
    std::snprintf(processValues().IncludePath, sizeof processValues().IncludePath, "%s",
                  m_tempDir.c_str());
    configure();

    m_running = std::make_unique<Running>();
    m_running->program = std::make_unique<Program>(backend, std::string());
    const std::string argv0 = "qorftp";
    const char* argv[] = {argv0.c_str(), nullptr};
    m_started = m_running->program->start(1, argv);
    ASSERT_TRUE(m_started) << "the program did not start (is QORFTP_RESOURCES set?)";
    // Data is read only once the transfer list exists, the sign that initialisation has run.
    ASSERT_TRUE(waitFor([] { return mainWindowData() && mainWindowData()->TransferList; }));
    data = mainWindowData();
    settle();
}

void ShellFixture::TearDown() {
    // A test that called closeWindow() or runUntilQuit() has already ended the loop, and a failed
    // start has no window to close.
    if (m_running && m_started && !m_closed) {
        closeWindow();
    }
    if (m_running) {
        m_running->program->finish();
        m_running.reset();
    }
    // Leaving the directory before deleting it keeps the next test from starting inside a removed
    // one; the error_code form keeps remove_all from throwing.
    std::filesystem::current_path(m_previousDir);
    std::error_code ignored;
    std::filesystem::remove_all(m_tempDir, ignored);
}

void ShellFixture::command(std::uint32_t id) {
    platform::sendMessage(processValues().ClientWindow, platform::WM_COMMAND, id, 0);
}

void ShellFixture::post(platform::MsgId id, platform::MsgParam mp1, platform::MsgParam mp2) {
    platform::postMessage(processValues().ClientWindow, id, mp1, mp2);
    platform::WindowSystem::instance().processPending();
}

bool ShellFixture::waitFor(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout) {
    return platform::WindowSystem::instance().processUntil(condition, timeout);
}

bool ShellFixture::settle(std::chrono::milliseconds timeout) {
    auto& windowSystem = platform::WindowSystem::instance();
    // Twice idle in a row: a worker may post a refresh that starts another one.
    for (int idleRounds = 0; idleRounds < 2;) {
        if (!windowSystem.processUntil([] { return runningWorkers() == 0; }, timeout)) {
            return false;
        }
        windowSystem.processPending();
        // Example: no worker, then a posted refresh starts one, so the count drops back to 0; only
        // two rounds in a row with none running return true.
        idleRounds = runningWorkers() == 0 ? idleRounds + 1 : 0;
    }
    return true;
}

void ShellFixture::closeWindow() {
    m_closed = true;
    // Unasked, as a signal closes: a transfer a test left running holds no question up.
    platform::postMessage(processValues().ClientWindow, platform::WM_CLOSE, CLOSE_UNASKED, 0);
    m_running->program->runLoop();
}

void ShellFixture::runUntilQuit() {
    m_closed = true;
    m_running->program->runLoop();
}

std::string ShellFixture::statusText(int field) const {
    return processValues().FrameWindow ? processValues().FrameWindow->statusText(field)
                                       : std::string();
}

std::string ShellFixture::profilePath() const {
    return m_tempDir + "/config/QORFtp/QORFtp.ini";
}
