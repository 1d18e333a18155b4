#pragma once
// Texts the user sends to the server as they are: a raw command (0x479, dialog
// 0x47B) or a SITE command (0x47A, dialog 0x47E). The dialog's OK copies the
// text into CommandText and starts the worker that sends it.

#include "shell/main_window_data.h"

#include <cstdint>
#include <string_view>

inline constexpr std::uint32_t DLG_SEND_COMMAND = 0x47B;
inline constexpr std::uint32_t ID_COMMAND_TEXT = 0x47C;
inline constexpr std::uint32_t DLG_SEND_SITE_COMMAND = 0x47E;
inline constexpr std::uint32_t ID_SITE_COMMAND_TEXT = 0x47F;

void sendCommandDialog(MainWindowData* data);     // 0x479
void sendSiteCommandDialog(MainWindowData* data); // 0x47A

platform::MsgParam commandDialogProc(platform::WindowHandle window, platform::MsgId id,
                                     platform::MsgParam mp1, platform::MsgParam mp2);

// Workers: send a copy of CommandText to the selected host entry's server. The
// server's reply is not shown. Afterwards the program no longer trusts where it
// believed that connection to be: a raw CWD or CDUP may have moved it.
void sendRawCommand(MainWindowData* data);
void sendSiteCommand(MainWindowData* data);

// False for a text that would not go out as one command line (a CR, LF or NUL
// in it would end the line early and start a second command).
bool isSendableCommandText(std::string_view text);
