/*
 * Keeps one process-wide log sink in an atomic function pointer and hands it control-connection
 * lines. PASS and ACCT arguments, and any secret a caller names, are masked before they reach it.
 * A null sink turns logging off.
 */
#include "ftp/log_sink.h"

#include <atomic>
#include <cctype>

namespace ftp::detail {
namespace {

std::atomic<FtpLogSink> g_sink{nullptr};

// The verb of a command line in upper case, when it has four letters (the
// verbs whose argument is a secret all have), else empty.
std::string verbOf(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return {};
    }
    line.remove_prefix(start);
    // The verb runs up to the first blank or tab: " pass x" gives "PASS", while "PASSWORD" has
    // eight letters and gives empty.
    const std::string_view verb = line.substr(0, line.find_first_of(" \t"));
    if (verb.size() != 4) {
        return {};
    }
    std::string upper;
    for (const char c : verb) {
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

} // namespace

bool logging() {
    return g_sink.load(std::memory_order_relaxed) != nullptr;
}

void logLine(FtpLogKind kind, std::string_view host, std::string_view text) {
    // Loading once means a sink that another thread clears between the test and the call is never
    // called as null.
    if (const FtpLogSink sink = g_sink.load(std::memory_order_relaxed)) {
        sink(FtpLogLine{kind, host, text});
    }
}

std::string loggedCommand(std::string_view line) {
    const std::string verb = verbOf(line);
    if (verb == "PASS" || verb == "ACCT") {
        return verb + " ****";
    }
    return std::string(line);
}

void maskSecret(std::string& text, std::string_view secret) {
    if (secret.empty()) {
        return;
    }
    constexpr std::string_view mask = "****";
    // Searching resumes behind the inserted mask, so a secret found inside "****" cannot match the
    // mask again and loop forever.
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + mask.size())) {
        text.replace(at, secret.size(), mask);
    }
}

} // namespace ftp::detail

int ftpSetLogSink(FtpLogSink sink) {
    ftp::detail::g_sink.store(sink);
    return 0;
}
