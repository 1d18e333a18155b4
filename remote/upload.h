#pragma once
// The direct upload: the files selected in LocalFiles go at once to the host
// entry selected in the host tree.

#include "remote/existing_file.h"
#include "remote/ftp_login.h"
#include "shell/main_window_data.h"

#include <cstdint>
#include <string_view>

// Worker: sends each selected file into the connection's current directory (a
// unique name when PutUnique is set); the first failure stops it. Ends by
// listing the remote directory again.
void uploadFiles(MainWindowData* data);

// Sends one local file into the connection's current directory as `name`:
// under a name the server makes unique when putUnique is set; else a remote
// file of that name stays unless the policy says otherwise (replace it, resume
// it, or write beside it). remoteDirectory: where that is, as the user knows it.
TransferOutcome sendLocalFile(const FtpLogin& login, std::string_view localPath,
                              std::string_view remoteDirectory, std::string_view name,
                              int transferType, bool putUnique, ExistingFilePolicy& policy);

// 0x3EB.
void uploadCommand(MainWindowData* data);
