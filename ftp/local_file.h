#pragma once
// The local side of downloads: a temporary file beside the target that
// replaces the target only when the transfer is complete.

#include <string>
#include <string_view>

namespace ftp::detail {

class TempFileBeside {
  public:
    TempFileBeside() = default;
    ~TempFileBeside(); // removes the temporary file unless committed
    TempFileBeside(const TempFileBeside&) = delete;
    TempFileBeside& operator=(const TempFileBeside&) = delete;

    // Creates the temporary file (created exclusively, mode 0666 less the umask)
    // in the directory of target. Returns false when that is impossible.
    bool create(std::string_view target);
    int fd() const { return m_fd; }
    // Closes the file and renames it over the target, which keeps the
    // permissions of a file it replaces. Returns false on any failure.
    bool commit();

  private:
    std::string m_target;
    std::string m_tempPath;
    int m_fd = -1;
    bool m_committed = false;
};

// Writes everything; false on a write error (disk full, I/O error).
bool writeAll(int fd, const char* data, std::size_t length);

} // namespace ftp::detail
