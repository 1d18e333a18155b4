/*
 * Keeps the calling thread's error state between the library's internal code and its public
 * getters: the error code, a one-line server refusal, the encryption problem, the last protection
 * and the last unique name. The ftp::detail setters write these thread_local values, and the ftp*
 * getters read them back on the same thread. startCall clears the problem and the protection when
 * a call begins. endCall ends each call: on failure it masks the secrets in the refusal, and on
 * success it forgets the refusal.
 */
#include "ftp/error_state.h"

#include "ftp/ftp_library.h"
#include "ftp/log_sink.h"

#include <utility>

namespace {

thread_local std::uint32_t t_errorCode = 0;
thread_local std::string t_refusal;
thread_local int t_encryptionProblem = 0;
thread_local int t_lastProtection = 0;
thread_local std::string t_lastUniqueName;

// One line of the reply, as a status line can show it: the first line of its
// text, control characters turned into blanks, and no more than a line's worth.
std::string replyLine(int code, std::string_view text) {
    constexpr std::size_t MaxText = 200;
    std::string line = std::to_string(code);
    const std::string_view first = text.substr(0, text.find('\n'));
    if (!first.empty()) {
        line += ' ';
    }
    for (char c : first.substr(0, MaxText)) {
        const auto byte = static_cast<unsigned char>(c);
        // Control bytes become blanks, so the line stays one line even when the text holds tabs or
        // escapes.
        line += byte < 0x20 || byte == 0x7F ? ' ' : c;
    }
    // Trailing blanks are dropped, including one made from a CR: "550 x\r\n" gives "550 x".
    while (!line.empty() && line.back() == ' ') {
        line.pop_back();
    }
    return line;
}

} // namespace

namespace ftp::detail {

void setErrorCode(std::uint32_t code) {
    t_errorCode = code;
}

void forgetRefusal() {
    t_refusal.clear();
}

void noteReply(int code, std::string_view text) {
    if (code >= 400 && code < 600) {
        t_refusal = replyLine(code, text);
    }
}

void noteRefusal(std::string_view text) {
    const std::string line = replyLine(0, text);
    // An empty text gives just "0", which is too short to cut, so the refusal becomes empty.
    t_refusal = line.size() > 2 ? line.substr(2) : std::string(); // without the "0 "
}

int endCall(std::uint32_t error, std::string_view password, std::string_view account) {
    if (error != 0) {
        maskSecret(t_refusal, password);
        maskSecret(t_refusal, account);
        setErrorCode(error);
        return 1;
    }
    forgetRefusal();
    return 0;
}

void setLastUniqueName(std::string name) {
    t_lastUniqueName = std::move(name);
}

std::uint32_t encryptionFailed(int problem) {
    t_encryptionProblem = problem;
    return FTP_ERR_ENCRYPTION;
}

void startCall() {
    t_encryptionProblem = 0;
    t_lastProtection = 0;
}

void setLastProtection(int protection) {
    t_lastProtection = protection;
}

} // namespace ftp::detail

std::uint32_t ftpErrorCode() {
    return t_errorCode;
}

std::string ftpLastReply() {
    return t_refusal;
}

int ftpEncryptionProblem() {
    // A problem left from an earlier call is hidden unless the last error is an encryption
    // failure.
    return t_errorCode == FTP_ERR_ENCRYPTION ? t_encryptionProblem : 0;
}

int ftpLastCallProtection() {
    return t_lastProtection;
}

std::string ftpLastUniqueName() {
    return t_lastUniqueName;
}
