#pragma once
// Passwords are stored only in the protected form, which needs the user's key.
// When the key can neither be read nor made, a password typed now will not be
// kept past this run: the user is told so, once per run, in the status line.

#include "shell/main_window_data.h"

#include <cstdint>
#include <string_view>

inline constexpr std::uint32_t STR_PASSWORD_NOT_STORED = 0x5B0;

// Called on the window thread with a password the user has just given: nothing
// happens for an empty one, or when it can be stored.
void checkPasswordCanBeStored(MainWindowData* data, std::string_view password);
