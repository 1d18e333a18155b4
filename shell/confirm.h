#pragma once
// The Yes/No questions asked before destructive commands while SecurityOn is set.
// No is the default answer: a hasty Enter keeps what would go.

#include "shell/main_window_data.h"

#include <cstdint>
#include <string>
#include <string_view>

// True when the command may go on: SecurityOn is off, or the user answered Yes
// to the question (string questionId, under the program's title). Window thread.
bool confirmed(MainWindowData* data, platform::WindowHandle owner, std::uint32_t questionId);

// What deleting a directory takes with it, below the directory itself.
struct DirectoryContents {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
};

// The question before deleting a directory: string questionId with "%1"
// replaced by the directory's path and "%2" by what it holds (" and its 12 files
// and 3 folders"; nothing for an empty directory).
std::string directoryDeletionQuestion(std::uint32_t questionId, std::string_view path,
                                      const DirectoryContents& contents);

// Asks that question while SecurityOn is set; true when the deletion may go on.
// Window thread.
bool confirmedDirectoryDeletion(MainWindowData* data, platform::WindowHandle owner,
                                std::uint32_t questionId, std::string_view path,
                                const DirectoryContents& contents);

// The same with a deletion question made for the moment (one that names
// counts or names), No the default. Window thread.
bool confirmedText(MainWindowData* data, platform::WindowHandle owner, const std::string& question);
