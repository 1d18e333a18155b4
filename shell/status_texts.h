#pragma once
// Texts the client window shows in the status line for FTP errors, transfer
// progress and the clock.

#include <cstdint>
#include <ctime>
#include <string>

// The string id of an FTP error code's text, or 0 when the code has none.
std::uint32_t ftpErrorStringId(std::uint64_t errorCode);

// The byte count as an unsigned decimal number directly followed by string 0x43A.
std::string progressText(std::uint64_t count);

// The first 16 characters of the toolkit's date and time text.
std::string clockText(std::time_t now);
