#pragma once
// Whether a login may go out in the clear when the server of a bare host
// text refuses TLS. The user decides through the plain login callback; a
// server known to speak TLS (in this process, or to the caller through the
// TLS server callback) is never taken plain, since its refusal may be forged
// by anyone on the path.

#include <cstdint>
#include <string>

namespace ftp::detail {

// The control connection to server ("host:port") is encrypted and its
// certificate verified or trusted.
void noteTlsServer(const std::string& server);

// 0 when the login may go on in the clear, else FTP_ERR_ENCRYPTION with the
// reason noted. passwordGoesOut: the login sends a password (an empty one
// tells nobody anything, so it needs no answer).
std::uint32_t allowPlainLogin(const std::string& server, bool passwordGoesOut);

} // namespace ftp::detail
