#pragma once
// The Connection dialog (Options > Connection...): the numbers that say how
// the program talks to servers, each kept in the profile. One row of
// ConnectionSettings per number; a new one needs its row, an entry field in
// the dialog template and a field of MainWindowData.

#include "shell/main_window_data.h"

#include <atomic>
#include <cstdint>
#include <span>

struct ConnectionSetting {
    std::uint32_t controlId;                           // its entry field in DLG_CONNECTION
    const char* profileKey;                            // 4 bytes of profile data
    std::atomic<std::uint32_t> MainWindowData::*field; // where the program keeps it
    std::uint32_t minimum;                             // the range the field takes
    std::uint32_t maximum;
    std::uint32_t fallback; // without a valid profile value
    // Hands the value to whoever acts on it (the FTP library); may be nullptr.
    void (*apply)(std::uint32_t value);
};

// Every row of the dialog, in its order.
std::span<const ConnectionSetting> connectionSettings();

// Reads each number from the profile (a missing key or a value out of range
// keeps the default) and applies it.
void readConnectionSettings(MainWindowData* data);
void writeConnectionSettings(MainWindowData* data);

// Command: the dialog. OK stays disabled while a field holds anything but a
// whole number in its range; OK stores and applies every field, Cancel nothing.
void openConnectionDialog(MainWindowData* data);

// The dialog and its controls.
inline constexpr std::uint32_t DLG_CONNECTION = 0x720;
inline constexpr std::uint32_t ID_REPLY_TIMEOUT = 0x721;
inline constexpr std::uint32_t ID_CONNECTIONS = 0x7E0;

// The reply timeout in seconds: how long a call waits for the server's answer.
inline constexpr std::uint32_t DEFAULT_REPLY_TIMEOUT_SECONDS = 30;

// Connections a folder transfer opens to one login at once.
inline constexpr std::uint32_t DEFAULT_CONNECTIONS = 4;
