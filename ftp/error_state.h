#pragma once
// The calling thread's error variable behind ftpErrorCode(), the server's reply
// that came with the failure, what it knows of an encryption failure and of the
// last call's protection, and the name of its last unique upload. Workers run
// side by side, so all of them are per thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace ftp::detail {

void setErrorCode(std::uint32_t code);
// A call starts with no refusal noted.
void forgetRefusal();
// Notes a 4xx or 5xx reply of the call (other replies are not refusals).
void noteReply(int code, std::string_view text);
// Notes a refusal that came without a reply code (an SFTP status).
void noteRefusal(std::string_view text);
void setLastUniqueName(std::string name);
// Ends a public call with `error`: on failure the error variable is set and the
// password and the account masked in the noted reply (1 is returned); on
// success a refusal the call got past (EPSV refused, then PASV) is forgotten
// (0 is returned).
int endCall(std::uint32_t error, std::string_view password, std::string_view account);

// Notes why encryption failed; returns FTP_ERR_ENCRYPTION for the caller to pass on.
std::uint32_t encryptionFailed(int problem);
// Forgets the last call's problem and protection as a new call starts.
void startCall();
void setLastProtection(int protection);

} // namespace ftp::detail
