#pragma once
// The command line: /I, /R, /N and /T (also with "-", letters in either case),
// taken only when one or two arguments are given; and --help and --version,
// which print their text and end the program before anything starts.

#include "shell/process_values.h"

#include <string>

// Exit status of a command line the program cannot take, as command-line programs use it.
inline constexpr int BadOptionExitCode = 2;

// Applies the options to the process values; anything else is skipped silently.
// A path of /I or /R longer than its 259 characters is refused rather than cut
// (a cut path would name another directory) or ignored (the whole tree would be
// scanned): the result is then the complaint to show, else empty.
std::string parseOptions(int argc, const char* const* argv, ProcessValues& values);

// --help (or -h) and --version, wherever they stand among the arguments (the
// first of them wins): prints its text on stdout and returns true, and the
// program then ends with status 0 before anything starts; false when the command
// line asks neither. Needs no display, so the entry point asks it first.
bool answerInformationRequest(int argc, const char* const* argv);
