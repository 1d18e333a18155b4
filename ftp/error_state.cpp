#include "ftp/error_state.h"

#include "ftp/ftp_library.h"

#include <utility>

namespace {
thread_local std::uint32_t t_errorCode = 0;
thread_local std::string t_lastUniqueName;
} // namespace

namespace ftp::detail {

void setErrorCode(std::uint32_t code) {
    t_errorCode = code;
}

void setLastUniqueName(std::string name) {
    t_lastUniqueName = std::move(name);
}

} // namespace ftp::detail

std::uint32_t ftpErrorCode() {
    return t_errorCode;
}

std::string ftpLastUniqueName() {
    return t_lastUniqueName;
}
