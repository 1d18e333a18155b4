/*
 * The no-op download resume and the refusals of a resume whose target is longer than its source.
 */
#include "ftp/resume_checks.h"

#include "ftp/error_state.h"
#include "ftp/ftp_library.h"
#include "ftp/progress.h"

#include <string>

namespace ftp::detail {

std::uint32_t resumeComplete(LocalDownload& file) {
    // Start and total both equal the local length, so finish() reports the file as whole.
    ProgressTicker ticker(file.offset(), file.offset());
    ticker.finish();
    return file.commit() ? 0 : FTP_ERR_LOCAL_FILE;
}

std::uint32_t localFileLonger(std::string_view name) {
    noteRefusal(std::string(name) + ": the local file is longer than the remote one");
    return FTP_ERR_REFUSED;
}

std::uint32_t remoteFileLonger(std::string_view name) {
    noteRefusal(std::string(name) + ": the remote file is longer than the local one");
    return FTP_ERR_REFUSED;
}

} // namespace ftp::detail
