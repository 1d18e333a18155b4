#pragma once
// The batch engine: moves the trees and files picked in one directory, over
// several connections to one login at once.
//
// One walk reads the source tree (a listing per remote directory, or the
// local disk), makes each directory on the target side and queues its files;
// up to `connections` workers take the files, each over a connection of its
// own, while the walk goes on. A file that fails does not stop the others;
// a server that refuses a further connection leaves the batch with fewer,
// and fails nothing. The batch keeps the counts, the failures and the cancel
// that every worker checks.
//
//   BatchRequest request;
//   request.login = {host, userId, password, account};
//   request.direction = BatchDirection::Download;
//   request.remoteDirectory = "/pub";
//   request.localDirectory = "/home/me/pub";
//   request.entries = {{"site", true}, {"notes.txt", false, 1200}};
//   FolderBatch batch(std::move(request));
//   const BatchReport report = batch.run(); // on a worker thread: it blocks

#include "remote/batch/batch_request.h"

#include <memory>

class BatchState;

class FolderBatch {
  public:
    // The observer (may be nullptr) hears of every file, on the thread that
    // works on it, so it must take calls from several threads at once.
    explicit FolderBatch(BatchRequest request, BatchObserver* observer = nullptr);
    ~FolderBatch();
    FolderBatch(const FolderBatch&) = delete;
    FolderBatch& operator=(const FolderBatch&) = delete;

    // Runs the batch to its end (or its cancel); the walk runs on the calling
    // thread over the login's shared connection.
    BatchReport run();
    // Stops the batch from any thread: no file starts any more, and the
    // files on their way stop within about a second, keeping what arrived.
    void cancel();
    // The counts as they stand, from any thread.
    BatchProgress progress() const;

  private:
    std::unique_ptr<BatchState> m_state;
};
