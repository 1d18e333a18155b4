#pragma once
// Texts the client window shows in the status line and the log: FTP errors,
// byte counts and durations, and the clock.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

// The string id of an FTP error code's text, or 0 when the code has none.
std::uint32_t ftpErrorStringId(std::uint64_t errorCode);

// The error code's text, and for an encryption failure why it failed
// (problem: ftpEncryptionProblem()). Empty when the code has no text.
std::string ftpErrorText(std::uint64_t errorCode, std::uint64_t problem);

// The string id of why encryption failed, or 0 for an unknown problem code.
std::uint32_t encryptionReasonId(std::uint64_t problem);

// Follow a worker's success text in the FTP field, after the session's
// protection: TLS or SSH; plain FTP as ftp:// asked; plain because the server
// of a bare host name offers no TLS (and the user allowed it).
inline constexpr std::uint32_t STR_ENCRYPTED = 0x72C;
inline constexpr std::uint32_t STR_PLAIN = 0x72D;
inline constexpr std::uint32_t STR_NOT_ENCRYPTED = 0x629;

// The text after a success of the calling thread's last FTP call (empty when
// it reached no server).
std::string protectionText(int protection);

// A byte count as people read it: "512 B", "3.0 KiB", "1.5 GiB".
std::string sizeText(std::uint64_t bytes);

// A duration as a clock shows it: "0:04", "12:30", "1:02:03".
std::string durationText(std::uint64_t seconds);

// The string with "%1" ... "%9" replaced by the arguments in turn.
std::string fillIn(std::string pattern, std::initializer_list<std::string_view> arguments);

// The first 16 characters of the toolkit's date and time text.
std::string clockText(std::time_t now);

// Milliseconds from now until the clock's text next changes: the next minute
// boundary (a whole minute when now is on one).
int clockDelayMs(std::chrono::system_clock::time_point now);
