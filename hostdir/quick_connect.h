#pragma once
// Quick connect: the bar under the tool bar opens a host typed there, or a URL,
// without saving it. The session is a host entry of its own in the selected
// group, marked so that it is never written to the host files; one session at
// a time. "Save as host..." turns it into an ordinary host. The last ten
// sessions are remembered in the profile, their passwords only while the user
// asks for it, and then only in the protected form.

#include "shell/main_window_data.h"

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t QuickConnectHistorySize = 10;

// Texts of the bar and its status messages.
inline constexpr std::uint32_t STR_QUICK_HOST_LABEL = 0x890;
inline constexpr std::uint32_t STR_QUICK_USER_LABEL = 0x891;
inline constexpr std::uint32_t STR_QUICK_PASSWORD_LABEL = 0x892;
inline constexpr std::uint32_t STR_QUICK_PORT_LABEL = 0x893;
inline constexpr std::uint32_t STR_QUICK_CONNECT = 0x894;
inline constexpr std::uint32_t STR_QUICK_SAVE = 0x895;
inline constexpr std::uint32_t STR_QUICK_RECENT = 0x896;
inline constexpr std::uint32_t STR_QUICK_HOST_HINT = 0x897;
inline constexpr std::uint32_t STR_QUICK_HOST_PLACEHOLDER = 0x86A;
inline constexpr std::uint32_t STR_QUICK_NO_HOST = 0x898;
inline constexpr std::uint32_t STR_QUICK_UNKNOWN_SCHEME = 0x899;
inline constexpr std::uint32_t STR_QUICK_BAD_HOST = 0x89A;
inline constexpr std::uint32_t STR_QUICK_BAD_PORT = 0x89B;
inline constexpr std::uint32_t STR_QUICK_LINE_BREAK = 0x89C;
inline constexpr std::uint32_t STR_QUICK_NOTHING_TO_SAVE = 0x89D;
inline constexpr std::uint32_t STR_QUICK_SAVE_TITLE = 0x89E;

// Sets up the bar (texts, commands, the remembered sessions) and the check
// marks of "Keep quick connect passwords" from the profile. At UM_INIT.
void initQuickConnect(MainWindowData* data);

// Enter in the bar or its Connect button: the bar's fields become a session,
// selected in the host tree and listed as a host is. A text that is no host
// says so in the status line and opens nothing.
void quickConnect(MainWindowData* data);

// "Save as host...": the host dialog, filled with the session's fields, makes an
// ordinary host of it in the selected group (the session's own group when the
// session or an entry below it is selected).
void saveQuickSession(MainWindowData* data);

// Options > Keep quick connect passwords: On keeps the passwords of the sessions
// remembered from now on; Off forgets every kept one at once.
void keepQuickConnectPasswordsOn(MainWindowData* data);
void keepQuickConnectPasswordsOff(MainWindowData* data);
