#pragma once
// Permission bits on the server: the dialog that sets them for the selected
// rows of the remote list (SITE CHMOD, or SFTP's own call), and the list's
// permissions column, which the user may hide.

#include "platform/window.h"
#include "shell/main_window_data.h"

#include <cstdint>
#include <optional>
#include <string_view>

inline constexpr std::uint32_t DLG_REMOTE_PERMISSIONS = 0x8CB;
inline constexpr std::uint32_t ID_PERMISSIONS_OCTAL = 0x8CC;
// The nine boxes, owner read first, others execute last (bit 0400 down to 01).
inline constexpr std::uint32_t ID_PERMISSIONS_FIRST_BOX = 0x8D0;

// Up to four octal digits ("644", "0755", "4755"), as chmod takes them.
std::optional<std::uint32_t> parseOctalMode(std::string_view text);

// Remote › Permissions…: for the selected files and directories.
void remotePermissionsCommand(MainWindowData* data);

// Whether the remote list shows the permissions column (kept in the profile),
// and View › Permissions column, which shows or hides it.
bool permissionsColumnShown();
void togglePermissionsColumn(MainWindowData* data);

platform::MsgParam remotePermissionsDialogProc(platform::WindowHandle window, platform::MsgId id,
                                               platform::MsgParam mp1, platform::MsgParam mp2);
