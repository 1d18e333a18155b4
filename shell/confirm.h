#pragma once
// The Yes/No question asked before a destructive command while SecurityOn is set.

#include "shell/main_window_data.h"

#include <cstdint>

// True when the command may go on: SecurityOn is off, or the user answered Yes
// to the question (string questionId, under the program's title). Window thread.
bool confirmed(MainWindowData* data, platform::WindowHandle owner, std::uint32_t questionId);
