#pragma once
// The local side of downloads: a temporary file beside the target that
// replaces the target only when the transfer is complete.
//
// A binary download whose remote file the server describes (size and
// modification time) writes into the target's partial file instead: a hidden
// file beside the target, with a small record of what it was written from. A
// failed download keeps it, and the next download of the same remote file
// into the same place goes on from its end. Since anyone who may write the
// directory can guess its name, only a plain file of the user's own with no
// other name is taken there; anything else is left alone and one of a few
// other names is used. Temporary and partial files and their records are
// private (0600) until the finished file takes its mode.
//
// A resume the user chose for an existing target appends to the target
// itself.

#include <cstdint>
#include <string>
#include <string_view>

namespace ftp::detail {

class LocalDownload {
  public:
    LocalDownload() = default;
    // Removes the temporary file unless committed; a partial file that holds
    // bytes stays, with its record.
    ~LocalDownload();
    LocalDownload(const LocalDownload&) = delete;
    LocalDownload& operator=(const LocalDownload&) = delete;

    // Creates the temporary file (created exclusively, mode 0600) in the
    // directory of target. Returns false when that is impossible.
    bool create(std::string_view target);
    // Opens the partial file of target for the remote file that record
    // describes. offset() then tells where the download goes on: the partial
    // file's size when it was written for the same record and is shorter than
    // remoteSize, else 0 (the file is emptied). A partial file that another
    // download holds is left alone: a fresh temporary file is made instead.
    bool openPartial(std::string_view target, std::string_view record, std::uint64_t remoteSize);
    // The bytes the file holds already.
    std::uint64_t offset() const { return m_offset; }
    // Opens the existing target itself to append to it: offset() is its size,
    // and nothing is ever removed, emptied or renamed. False when it cannot
    // be opened as a regular file for writing; errno is then ENOENT when
    // there is no file at all.
    bool openForAppend(std::string_view target);
    // The size the file has now.
    std::uint64_t size() const;
    // Empties the file (the server would not go on from the offset); never
    // the target a resume appends to.
    bool restartEmpty();
    int fd() const { return m_fd; }
    // Closes the file and renames it over the target, which keeps the
    // permissions of a file it replaces; a new target gets 0666 less the
    // umask (a target appended to is only closed). Returns false on any
    // failure.
    bool commit();

  private:
    bool validTarget(std::string_view target);
    bool writeRecord(std::string_view record) const;

    std::string m_target;
    std::string m_tempPath;
    std::string m_recordPath; // set for a partial file
    std::uint64_t m_offset = 0;
    int m_fd = -1;
    bool m_committed = false;
    bool m_appending = false;
};

// Writes everything; false on a write error (disk full, I/O error).
bool writeAll(int fd, const char* data, std::size_t length);

// Removes the partial file of target and its record unless a download holds it.
void discardPartialFile(std::string_view target);

// The bytes the partial file the next download into target would take
// holds, when it has a record; else 0.
std::uint64_t partialFileBytes(std::string_view target);

// Removes the partial files (and leftover temporary files) in directory whose
// last write is more than olderThanSeconds ago. Returns how many went.
int removeStalePartialFiles(std::string_view directory, std::int64_t olderThanSeconds);

} // namespace ftp::detail
