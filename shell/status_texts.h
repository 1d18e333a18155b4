#pragma once
// Texts the client window shows in the status line for FTP errors, transfer
// progress and the clock.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

// The string id of an FTP error code's text, or 0 when the code has none.
std::uint32_t ftpErrorStringId(std::uint64_t errorCode);

// The error code's text, and for an encryption failure why it failed
// (problem: ftpEncryptionProblem()). Empty when the code has no text.
std::string ftpErrorText(std::uint64_t errorCode, std::uint64_t problem);

// The string id of why encryption failed, or 0 for an unknown problem code.
std::uint32_t encryptionReasonId(std::uint64_t problem);

// Follows a worker's success text when its session runs unencrypted because
// the server of a bare host name offers no TLS.
inline constexpr std::uint32_t STR_NOT_ENCRYPTED = 0x629;

// The byte count as an unsigned decimal number directly followed by string 0x43A.
std::string progressText(std::uint64_t count);

// The first 16 characters of the toolkit's date and time text.
std::string clockText(std::time_t now);

// Milliseconds from now until the clock's text next changes: the next minute
// boundary (a whole minute when now is on one).
int clockDelayMs(std::chrono::system_clock::time_point now);
