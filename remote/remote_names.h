#pragma once
// Names on the server: a new directory in the listed one, and a new name for a
// file or directory of the remote list. The list and the host tree follow what
// the server did; nothing changes in them before the server said yes.

#include "platform/container.h"
#include "platform/window.h"
#include "shell/main_window_data.h"

#include <cstdint>
#include <string_view>

inline constexpr std::uint32_t DLG_NEW_REMOTE_DIRECTORY = 0x8C1;
inline constexpr std::uint32_t ID_NEW_REMOTE_DIRECTORY_NAME = 0x8C2;
inline constexpr std::uint32_t DLG_RENAME_REMOTE = 0x8C4;
inline constexpr std::uint32_t ID_RENAME_REMOTE_NAME = 0x8C5;

// Remote › New directory (F7): asks for the name, then makes the directory in
// the selected host entry's directory; it joins the list and the tree.
void newRemoteDirectoryCommand(MainWindowData* data);

// Remote › Rename: asks for a new name of the one selected row of the remote list.
void renameRemoteCommand(MainWindowData* data);

// A new name typed in place for a row of the remote list: the rename runs on
// the server, and the row takes the name once it succeeded. False (nothing
// starts) for the way up, an unchanged name, or a name that is no single name.
bool renameRemoteRow(MainWindowData* data, platform::ContainerRecord* record,
                     std::string_view newName);
// The same, with the window that owns a refusal's message box.
bool renameRemoteRow(MainWindowData* data, platform::ContainerRecord* record,
                     std::string_view newName, platform::WindowHandle owner);

platform::MsgParam remoteNameDialogProc(platform::WindowHandle window, platform::MsgId id,
                                        platform::MsgParam mp1, platform::MsgParam mp2);
