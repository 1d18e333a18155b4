#pragma once
// Edit and upload back: a remote file opened in the editor (by "Edit", or by
// "Download and edit") is watched; when the editor saves it, the user is asked
// whether it goes back over the server's file, and it goes by the ordinary
// upload. A save that comes while the question is open or the upload runs is
// asked about after it. Watching ends when the program ends or the user says so.

#include "hostdir/host_record.h"
#include "platform/messages.h"
#include "shell/main_window_data.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The question and its controls.
inline constexpr std::uint32_t DLG_EDIT_BACK = 0x8F2;
inline constexpr std::uint32_t ID_EDIT_BACK_QUESTION = 0x8F3;
inline constexpr std::uint32_t ID_EDIT_BACK_SERVER_CHANGED = 0x8F4;
inline constexpr std::uint32_t ID_EDIT_BACK_ALWAYS = 0x8F5; // upload this and every next save
inline constexpr std::uint32_t ID_EDIT_BACK_STOP = 0x8F6;   // stop watching this file
// OK (1) uploads; Cancel (2), Escape or the close box is "Not now".

// Saves rest this long before the question: an editor that writes a file in
// several steps, or a user who saves twice, is asked once.
inline constexpr std::uint32_t EDIT_SETTLE_TIMER_ID = 0x8FE;
inline constexpr int EDIT_SETTLE_DELAY_MS = 300;

// 0x8F0: each selected remote file is downloaded into a private copy (0600, in
// a directory of its own, 0700, below one of the program's), opened in the
// editor and watched.
void editRemoteFilesCommand(MainWindowData* data);
// 0x8F1: no copy is watched any more.
void stopWatchingEditedFilesCommand(MainWindowData* data);

// From a worker, right after `name` was downloaded from the host's remote
// directory into localPath for editing: watches the copy from now on.
void watchEditedCopy(const HostFields& host, std::string_view name, const std::string& localPath,
                     bool privateCopy);

// UM_EDITED_FILE_CHANGED: a watched copy (or its directory) changed.
void editedFilesChanged();
// EDIT_SETTLE_TIMER_ID: asks about each copy saved since it was last looked at.
void checkEditedFiles(MainWindowData* data);
// The window closes: nothing is watched any more, and the private copies that
// hold no save the server lacks are removed, with the run's own directory
// once nothing is left in it.
void endEditWatch();

// The local copies watched now, for the tests.
std::vector<std::string> watchedEditedFiles();
