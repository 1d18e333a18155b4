#pragma once
// The local copies of remote files open in the editor, and what the program
// knows of each: where it goes back to, the copy as last downloaded, uploaded
// or passed over, and the user's standing answer. A save shows as a new stamp
// of the copy, whether the editor wrote the file in place or renamed a new one
// over it. Window thread.

#include "hostdir/host_record.h"
#include "remote/existing_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What tells one state of a local file from the next: a save changes its time,
// and a save by rename its inode as well.
struct FileStamp {
    bool exists = false;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp fileStampOf(const std::string& path);

struct EditedFile {
    std::string localPath;
    HostFields host;        // the login the copy goes back through
    std::string remotePath; // the file it replaces on the server
    FileFacts remote;       // the server's file as downloaded or last uploaded
    FileStamp stamp;        // the copy as downloaded, uploaded or passed over
    bool always = false;    // each save goes back without a question
    // The copy holds a save the server lacks (passed over, or its upload
    // failed): it is kept when watching ends.
    bool unsentSave = false;
    bool privateCopy = false; // in the program's own directory, removed when no longer watched
};

// A save to settle: the file as the list knew it, and its copy's stamp now.
struct EditedChange {
    EditedFile file;
    FileStamp now;
};

// True when the server's file is no longer the one downloaded or last uploaded
// (someone else changed or removed it): what both tell differs.
bool serverFileChanged(const FileFacts& known, const FileFacts& now);

class EditedFiles {
  public:
    // Starts watching the copy; a copy watched already starts anew.
    void add(EditedFile file);
    // The copies saved since their stamp was last taken, each held (not taken
    // again) until settled. A copy that is not there (an editor between its
    // writing and its rename) is no change.
    std::vector<EditedChange> takeChanges();
    // The question and the upload are over: the copy's new stamp, the server's
    // facts, the standing answer; with `stop` the copy is watched no longer.
    // Nothing when the copy is no longer watched, else what it was.
    std::optional<EditedFile> settled(const EditedFile& file, bool stop);
    // Watches nothing more; the files that were watched.
    std::vector<EditedFile> removeAll();
    std::vector<std::string> paths() const;

  private:
    struct Entry {
        EditedFile file;
        bool held = false;
    };
    std::vector<Entry> m_entries;
};
