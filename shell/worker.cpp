/*
 * Runs worker functions on detached threads and reports their progress and outcome in the status
 * line and the log. A count guarded by g_mutex tracks live workers, so the shut-down can wait for
 * them with a timeout. A separate atomic counts the scopes that use the FTP field. WorkerScope
 * brackets a worker's run: the constructor marks the client busy, begin sets the text, succeed,
 * fail, failFtp or show finish it, and the destructor clears busy.
 */
#include "shell/worker.h"

#include "ftp/ftp_library.h"
#include "platform/toolkit.h"
#include "shell/message_log.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::mutex g_mutex;
std::condition_variable g_idle;
int g_running = 0;
std::atomic<int> g_serverWorkers{0};

constexpr std::uint32_t STR_FAILED_AT_HOST = 0x723; // " (%1)"

} // namespace

void startWorker(WorkerFunction worker, MainWindowData* data) {
    {
        std::lock_guard lock(g_mutex);
        // Counted before the thread starts, so a wait that begins right after this call already
        // sees the worker.
        ++g_running;
    }
    // Detached: the shut-down waits on the count, never on a thread handle.
    std::thread([worker, data] {
        worker(data);
        std::lock_guard lock(g_mutex);
        // Only the last worker to end wakes the waiters.
        if (--g_running == 0) {
            g_idle.notify_all();
        }
    }).detach();
}

bool waitForWorkers(std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_mutex);
    // True when all workers ended within the timeout; false when some still run.
    return g_idle.wait_for(lock, timeout, [] { return g_running == 0; });
}

int runningWorkers() {
    std::lock_guard lock(g_mutex);
    return g_running;
}

int serverWorkersRunning() {
    return g_serverWorkers.load();
}

void setStatusText(int field, std::string_view text) {
    if (platform::Frame* frame = processValues().FrameWindow) {
        frame->setStatusText(field, text);
    }
}

WorkerScope::WorkerScope(MainWindowData* data, int field, std::uint32_t prefixId)
    : m_data(data), m_field(field), m_prefix(loadString(prefixId)),
      m_success(loadString(STR_SUCCESS)), m_failure(loadString(STR_FAILURE)) {
    sendToClient(platform::TKM_SETBUSY, 1, 0);
    if (m_field == STATUS_FTP) {
        // FTP-field scopes count toward serverWorkersRunning. The progress post makes the window
        // read its state again.
        ++g_serverWorkers;
        postToClient(FTPM_PROGRESS);
    }
}

WorkerScope::~WorkerScope() {
    if (m_field == STATUS_FTP) {
        --g_serverWorkers;
        postToClient(FTPM_PROGRESS);
    }
    sendToClient(platform::TKM_SETBUSY, 0, 0);
}

void WorkerScope::begin(std::string_view name) {
    m_text = m_prefix;
    m_text += name;
    setStatusText(m_field, m_text);
}

void WorkerScope::succeed() {
    // Appends to the text that begin set, so begin must come first.
    m_text += m_success;
    // Every FTP success says whether its session was encrypted.
    if (m_field == STATUS_FTP) {
        m_text += protectionText(ftpLastCallProtection());
    }
    setStatusText(m_field, m_text);
}

void WorkerScope::fail() {
    m_text += m_failure;
    setStatusText(m_field, m_text);
    logMessage(platform::LogLineKind::Error, m_logHost, m_text);
}

void WorkerScope::failFtp(std::uint32_t errorCode) {
    // The text says what failed and why: for encryption the library's reason
    // (which no reply of the server gives), else the server's own words where
    // it gave some, else the error's text.
    failFtp(errorCode,
            errorCode == FTP_ERR_ENCRYPTION
                ? ftpErrorText(errorCode, static_cast<std::uint64_t>(ftpEncryptionProblem()))
                : ftpLastReply());
}

// A reply given by the caller wins. Only an empty reply falls back to the error's own text, and a
// code with no text leaves just the failure word. The result is the failure text, then ": " and
// the reason, then the host through STR_FAILED_AT_HOST.
void WorkerScope::failFtp(std::uint32_t errorCode, std::string_view reply) {
    std::string reason(reply);
    if (reason.empty()) {
        if (const std::uint32_t stringId = ftpErrorStringId(errorCode)) {
            reason = loadString(stringId);
        }
    }
    m_text += m_failure;
    if (!reason.empty()) {
        m_text += ": ";
        m_text += reason;
    }
    // The field may have shown another host's listing a moment ago.
    if (!m_logHost.empty()) {
        m_text += fillIn(loadString(STR_FAILED_AT_HOST), {m_logHost});
    }
    setStatusText(m_field, m_text);
    logMessage(platform::LogLineKind::Error, m_logHost, m_text);
    // FTPERROR_SHOWN tells the client that the status text already names this error.
    postToClient(UM_FTPERROR, errorCode, FTPERROR_SHOWN);
}

void WorkerScope::show(std::string_view text) {
    // Replaces the text outright and logs nothing.
    m_text = std::string(text);
    setStatusText(m_field, m_text);
}
