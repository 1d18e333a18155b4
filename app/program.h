#pragma once
// The program from its command line to its end: start-up, message loop, tear-down.

#include "platform/backend.h"

#include <string>

// Returns the process's exit code, 0 in every case. The caller has created the Qt
// application object and the backend; executableDir is where QORFtp.rcc is looked for.
int runProgram(int argc, const char* const* argv, platform::Backend& backend, const std::string& executableDir);
