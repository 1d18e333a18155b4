#pragma once
// What a batch of transfers is asked to move and what it tells of its files:
// plain records shared by the engine, its walks, and whoever starts a batch.

#include "ftp/ftp_library.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct MainWindowData;

// The four texts of a login, owned: a batch outlives the selection it came from.
struct BatchLogin {
    std::string host;
    std::string userId;
    std::string password;
    std::string account;
};

enum class BatchDirection { Download, Upload };

// One thing the user picked in the source directory: a file, or a directory
// whose whole tree goes.
struct BatchEntry {
    std::string name;
    bool directory = false;
    std::uint64_t size = 0; // a file's size as its list shows it (0: not known)
    bool link = false;      // a symbolic link (a delete takes the link, not its tree)
};

inline constexpr int BatchMaxConnections = 10;
inline constexpr int BatchDefaultConnections = 4;

struct BatchRequest {
    BatchLogin login;
    BatchDirection direction = BatchDirection::Download;
    int transferType = FTP_TYPE_BINARY;
    // Where the entries are (download) or go (upload); an empty or relative
    // path is taken below the directory the server puts the login in.
    std::string remoteDirectory;
    // Where the entries go (download) or are (upload).
    std::string localDirectory;
    std::vector<BatchEntry> entries;
    // Connections to the login at once, 1 to BatchMaxConnections.
    int connections = BatchDefaultConnections;
    // A file whose target exists goes under a free name beside it (downloads)
    // or under a name the server makes unique (every upload); nothing is asked.
    bool uniqueNames = false;
    // The program's window data, whose directory cache follows the shared
    // connection when the walk moves it; nullptr outside the program.
    MainWindowData* data = nullptr;
    // Asked between files and directories besides FolderBatch::cancel(): a
    // stop the user gave elsewhere (empty: none).
    std::function<bool()> cancelRequested;
};

// What is known of a file that is there already where a file of the batch goes.
struct TargetFacts {
    std::uint64_t size = 0;
    std::int64_t modified = 0; // seconds since the epoch; 0 when not known
};

// One file of a batch.
struct FileJob {
    std::string relativePath; // below the batch's two directories: "site/img/a.png"
    std::string remotePath;   // absolute
    std::string localPath;
    std::uint64_t size = 0;    // the source's size (listing or local file)
    std::int64_t modified = 0; // the source's time, seconds since the epoch; 0: not known
    bool factsListed = false;  // download: size and time can be trusted without asking
    // Upload: the remote file of that name that the walk found. (A download
    // looks at the local target when its turn comes.)
    std::optional<TargetFacts> existingTarget;
};

// What to do with a file whose target exists. Stop: the user ended the
// whole batch at the question; this file and the rest stay where they are.
enum class ExistingAction { Overwrite, Resume, Rename, Skip, Stop };
struct ExistingDecision {
    ExistingAction action = ExistingAction::Overwrite;
    std::string newName; // Rename: the target's new name, in the same directory
};

// A file or a directory that failed. A directory's path ends with "/"; its
// files were never counted.
struct BatchFailure {
    std::string path;        // relative, as FileJob::relativePath
    std::uint32_t error = 0; // an FTP library code
    std::string reply;       // the server's words, when it gave some
};

// The counts of a batch, as they stand.
struct BatchProgress {
    std::uint64_t filesTotal = 0; // found so far; final once walking is false
    std::uint64_t filesDone = 0;
    std::uint64_t filesFailed = 0;
    std::uint64_t filesSkipped = 0;
    std::uint64_t bytesTotal = 0; // of the files found so far
    std::uint64_t bytesDone = 0;  // of the files done
    bool walking = true;
};

struct BatchReport {
    BatchProgress counts;
    std::vector<BatchFailure> failures; // in the order they happened
    bool cancelled = false;
    int connectionsUsed = 0; // the most connections that worked at once
};

// Hears of a batch's files; each call comes on the thread that works on the
// file and may block (a question to the user).
class BatchObserver {
  public:
    virtual ~BatchObserver() = default;
    virtual void fileStarted(const FileJob&) {}
    // error 0: the file arrived whole. keptBytes: what a download that did not
    // finish keeps in its partial file for the next run to go on from.
    virtual void fileFinished(const FileJob&, std::uint32_t /*error*/,
                              std::uint64_t /*keptBytes*/) {}
    // The file never started: the server took no further connection for it,
    // and it goes back to the queue for a connection that works.
    virtual void fileReturned(const FileJob&) {}
    virtual void fileSkipped(const FileJob&) {}
    virtual void failed(const BatchFailure&) {}
    // A directory or link the walk left out (a loop, a link out of the picked
    // directory, too deep, not a file): "a/b/" or "a/link".
    virtual void leftOut(const std::string& /*relativePath*/) {}
    // A file's target exists: the default replaces it.
    virtual ExistingDecision existingTarget(const FileJob&, const TargetFacts&) { return {}; }
};
