#pragma once
// The client window procedure: the one dispatcher of the program.

#include "platform/messages.h"

platform::MsgParam clientWindowProc(platform::WindowHandle window, platform::MsgId id,
                                    platform::MsgParam mp1, platform::MsgParam mp2);

// Ids of the context menus, destroyed when their menu mode ends.
inline constexpr std::uint32_t MENU_LOCAL_FILES = 0x3E9;
inline constexpr std::uint32_t MENU_REMOTE_FILES = 0x3EC;
inline constexpr std::uint32_t MENU_LOCAL_TREE = 0x401;
inline constexpr std::uint32_t MENU_HOST_TREE = 0x408;
inline constexpr std::uint32_t MENU_BAR = 0x3E8;
