/*
 * Gathers log lines from any thread into one mutex-guarded, bounded queue and hands them to the
 * window thread in batches. logMessage stamps and queues a line, and posts UM_LOG only when a new
 * batch starts. takeLogLines swaps the whole queue out and adds a note of the lines dropped since
 * the last call. startMessageLog must run with a window before any UM_LOG is posted or any library
 * line arrives.
 */
#include "shell/message_log.h"

#include "ftp/ftp_library.h"
#include "platform/window_system.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <utility>

namespace {

constexpr std::uint32_t STR_LINES_DROPPED = 0x4CD;

std::atomic<platform::WindowHandle> g_window{nullptr};

// Held only to add or swap lines, never while the window works on them.
std::mutex g_mutex;
std::vector<platform::LogLine> g_waiting;
std::size_t g_dropped = 0;

std::string timeOfDay() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

char markOf(platform::LogLineKind kind) {
    switch (kind) {
    case platform::LogLineKind::Command:
        return '>';
    case platform::LogLineKind::Reply:
        return '<';
    case platform::LogLineKind::Error:
        return '!';
    case platform::LogLineKind::Note:
        break;
    }
    return ' ';
}

// Library command lines become Command, failure replies become Error, and every other kind becomes
// Reply.
void fromFtpLibrary(const FtpLogLine& line) {
    platform::LogLineKind kind = platform::LogLineKind::Reply;
    if (line.kind == FtpLogKind::Command) {
        kind = platform::LogLineKind::Command;
    } else if (line.kind == FtpLogKind::FailureReply) {
        kind = platform::LogLineKind::Error;
    }
    logMessage(kind, line.host, line.text);
}

} // namespace

void logMessage(platform::LogLineKind kind, std::string_view host, std::string_view text) {
    std::string line = timeOfDay();
    line += "  ";
    line += host;
    line += "  ";
    line += markOf(kind);
    line += ' ';
    line += text;
    bool first = false;
    {
        std::lock_guard lock(g_mutex);
        // A full queue only counts the line: with 4096 lines waiting, the 4097th raises g_dropped
        // to 1.
        if (g_waiting.size() >= LogQueueLimit) {
            ++g_dropped;
            return;
        }
        // A post is still pending whenever lines or drops wait, so only the line that starts an
        // empty batch posts.
        first = g_waiting.empty() && g_dropped == 0;
        g_waiting.push_back({kind, std::move(line)});
    }
    // One message for every batch: the window takes all that waits.
    if (first) {
        if (const platform::WindowHandle window = g_window.load()) {
            platform::postMessage(window, UM_LOG, 0, 0);
        }
    }
}

std::vector<platform::LogLine> takeLogLines() {
    std::vector<platform::LogLine> lines;
    std::size_t dropped = 0;
    {
        std::lock_guard lock(g_mutex);
        // The swap leaves the queue empty, so the next logMessage posts UM_LOG again.
        lines.swap(g_waiting);
        dropped = std::exchange(g_dropped, 0);
    }
    if (dropped > 0) {
        lines.push_back({platform::LogLineKind::Note,
                         timeOfDay() + "     " +
                             fillIn(loadString(STR_LINES_DROPPED), {std::to_string(dropped)})});
    }
    return lines;
}

void startMessageLog(platform::WindowHandle window) {
    g_window.store(window);
    // Passing nullptr also detaches the library's log sink.
    ftpSetLogSink(window != nullptr ? &fromFtpLibrary : nullptr);
}
