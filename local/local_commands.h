#pragma once
// Commands of the local side, run on the window thread: new directory (0x46C),
// delete directory (0x4AF), delete files (0x3EA) and refresh (0x402).

#include "platform/container.h"
#include "platform/messages.h"
#include "shell/confirm.h"
#include "shell/main_window_data.h"

#include <cstdint>
#include <string>
#include <string_view>

// The new-directory dialog and its name field.
inline constexpr std::uint32_t DLG_NEW_DIRECTORY = 0x46D;
inline constexpr std::uint32_t ID_NEW_DIRECTORY_NAME = 0x46E;

// What a directory holds below it, every level (hidden entries too); links are
// counted as files and never followed.
DirectoryContents countLocalContents(const std::string& path);

void newDirectoryCommand(MainWindowData* data);
void deleteDirectoryCommand(MainWindowData* data);
void deleteLocalFilesCommand(MainWindowData* data);
void refreshLocalFilesCommand(MainWindowData* data);

// A new name typed in place (F2) for a row of the local file list: the file or
// directory is renamed in the listed directory, never over one that exists,
// and the row (and the tree, for a directory) follows. False when nothing was
// renamed (the status line tells a failure).
bool renameLocalRow(MainWindowData* data, platform::ContainerRecord* record,
                    std::string_view newName);

platform::MsgParam newDirectoryDialogProc(platform::WindowHandle window, platform::MsgId id,
                                          platform::MsgParam mp1, platform::MsgParam mp2);
