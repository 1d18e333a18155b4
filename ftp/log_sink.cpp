#include "ftp/log_sink.h"

#include <atomic>
#include <cctype>

namespace ftp::detail {
namespace {

std::atomic<FtpLogSink> g_sink{nullptr};

bool isPassVerb(std::string_view line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        return false;
    }
    line.remove_prefix(start);
    const std::string_view verb = line.substr(0, line.find_first_of(" \t"));
    if (verb.size() != 4) {
        return false;
    }
    const char pass[] = "PASS";
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::toupper(static_cast<unsigned char>(verb[i])) != pass[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool logging() {
    return g_sink.load(std::memory_order_relaxed) != nullptr;
}

void logLine(FtpLogKind kind, std::string_view host, std::string_view text) {
    if (const FtpLogSink sink = g_sink.load(std::memory_order_relaxed)) {
        sink(FtpLogLine{kind, host, text});
    }
}

std::string loggedCommand(std::string_view line) {
    if (isPassVerb(line)) {
        return "PASS ****";
    }
    return std::string(line);
}

} // namespace ftp::detail

int ftpSetLogSink(FtpLogSink sink) {
    ftp::detail::g_sink.store(sink);
    return 0;
}
