#pragma once
// Downloads of the files selected in RemoteFiles into the directory selected in
// LocalTree, optionally opening each in the editor afterwards.

#include "remote/existing_file.h"
#include "remote/ftp_login.h"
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

// The one safe download of the program, for the direct download and the
// transfer list: fetches `name` from the connection's current directory into the
// local directory. The data lands in a temporary file that replaces the local
// file only when complete. A local file of that name stays unless the policy
// says otherwise (replace it, resume it, or write beside it); with getUnique it
// stays and the download gets a fresh name beside it, unasked. The outcome's
// error is an FTP library code (FTP_ERR_LOCAL_FILE also when the name is no
// plain file name or no fresh name could be made). localPath: the file written
// or attempted, or the one kept when the download was skipped. The download is
// followed by the transfer bar and the log; expectedBytes is the size the
// listing shows (0: the size the library learns, if any).
TransferOutcome fetchRemoteFile(const FtpLogin& login, std::string_view directory,
                                std::string_view name, int transferType, bool getUnique,
                                std::uint64_t expectedBytes, ExistingFilePolicy& policy,
                                std::string& localPath);

// What a download into localPath that did not finish keeps in its partial file
// for the next start to go on from (0: nothing). One that went to a made-up
// name keeps nothing (its partial file goes with the name); one that resumed
// into the target itself keeps what came there, not in a partial file.
std::uint64_t keptForResuming(const std::string& localPath, bool madeUpName,
                              bool resumedIntoTarget);

// A new empty file in the directory whose name is made from `name` ("a.txt" gives
// "a-XXXXXX.txt"), created exclusively so that no two downloads pick the same
// one, with the mode of any new file (0666 less the umask). Its path, or nothing
// when none could be made.
std::optional<std::string> createUniqueFile(std::string_view directory, std::string_view name);
