#pragma once
// The command line: /I, /R, /N and /T (also with "-", letters in either case),
// taken only when one or two arguments are given.

#include "shell/process_values.h"

// Applies the options to the process values; anything else is skipped silently.
void parseOptions(int argc, const char* const* argv, ProcessValues& values);
