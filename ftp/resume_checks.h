#pragma once
// What the resumes the user chooses (a download appended to the local file,
// an upload appended to the remote one) check before they move a byte, over
// FTP and SFTP alike.

#include "ftp/local_file.h"

#include <cstdint>
#include <string_view>

namespace ftp::detail {

// A download resume with nothing to do, the local file being as long as the
// remote one: reports the file as done and closes it. Returns 0 or
// FTP_ERR_LOCAL_FILE.
std::uint32_t resumeComplete(LocalDownload& file);

// The resume is refused, the target being longer than the source: a resume
// would keep bytes the source does not have. Notes why; returns FTP_ERR_REFUSED.
std::uint32_t localFileLonger(std::string_view name);
std::uint32_t remoteFileLonger(std::string_view name);

} // namespace ftp::detail
