#pragma once
// Downloads of the files selected in RemoteFiles into the directory selected in
// LocalTree, optionally opening each in the editor afterwards.

#include "shell/main_window_data.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Worker: fetches each selected file from the connection's current directory; the
// first failure stops it. Ends by listing the local directory again.
void downloadFiles(MainWindowData* data);

// 0x3EE and 0x4B3 (which sets EditAfterDownload first).
void downloadCommand(MainWindowData* data);
void downloadAndEditCommand(MainWindowData* data);

// A new empty file in the directory whose name is made from `name` ("a.txt" gives
// "a-XXXXXX.txt"), created exclusively so that no two downloads pick the same
// one. Its path, or nothing when none could be made.
std::optional<std::string> createUniqueFile(std::string_view directory, std::string_view name);
