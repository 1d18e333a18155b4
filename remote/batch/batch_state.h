#pragma once
// What the walk and the workers of one batch share: the request, the queue of
// files, the counts, the failures and the cancel.

#include "remote/batch/batch_request.h"
#include "remote/batch/job_queue.h"

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

class BatchState {
  public:
    BatchState(BatchRequest request, BatchObserver* observer);

    const BatchRequest& request() const { return m_request; }
    BatchObserver& observer() { return *m_observer; }
    JobQueue& queue() { return m_queue; }

    bool cancelled() const;
    void cancel();

    // The walk found a file: counted and queued.
    void found(FileJob job);
    // The walk has ended: the totals are final.
    void walkEnded();
    void fileDone(const FileJob& job);
    void fileSkipped(const FileJob& job);
    // A file (or, with file false, a directory or the batch itself) failed;
    // after a cancel nothing counts as failed, it was stopped.
    void fail(BatchFailure failure, bool file);
    void leftOut(const std::string& relativePath);

    // Questions about existing targets come one at a time, whichever worker asks.
    std::mutex& questionLock() { return m_questionLock; }

    // A worker's connection (by its index) works / has stopped; workers that
    // share a connection count once.
    void connectionWorking(int connection);
    void connectionStopped(int connection);

    BatchProgress progress() const;
    BatchReport report() const;

  private:
    BatchRequest m_request;
    BatchObserver m_silentObserver;
    BatchObserver* m_observer;
    JobQueue m_queue;
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::uint64_t> m_filesTotal{0};
    std::atomic<std::uint64_t> m_filesDone{0};
    std::atomic<std::uint64_t> m_filesFailed{0};
    std::atomic<std::uint64_t> m_filesSkipped{0};
    std::atomic<std::uint64_t> m_bytesTotal{0};
    std::atomic<std::uint64_t> m_bytesDone{0};
    std::atomic<bool> m_walking{true};
    std::mutex m_connectionsLock;
    std::multiset<int> m_working;
    std::atomic<int> m_mostWorking{0};
    mutable std::mutex m_failuresLock;
    std::vector<BatchFailure> m_failures;
    std::mutex m_questionLock;
};
