#pragma once
// The calling thread's error variable behind ftpErrorCode() and the name of its
// last unique upload. Workers run side by side, so both are per thread.

#include <cstdint>
#include <string>

namespace ftp::detail {

void setErrorCode(std::uint32_t code);
void setLastUniqueName(std::string name);

} // namespace ftp::detail
