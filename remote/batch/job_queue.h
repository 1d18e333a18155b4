#pragma once
// The files a batch's walk found and its workers have not taken yet. The walk
// adds while the workers take; a worker waits while the queue is empty and the
// walk goes on.

#include "remote/batch/batch_request.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

class JobQueue {
  public:
    void push(FileJob job);
    // The next job; nothing once the walk has ended and no job is left or in
    // a worker's hand (it may come back), or once the queue was closed. A
    // job taken is given back with either of the two calls below.
    std::optional<FileJob> take();
    void finished();
    // A job a worker could not run (its connection was refused) goes first again.
    void giveBack(FileJob job);
    // True when the walk has ended (take() then never waits).
    bool walkEnded() const;
    // Blocks until the walk has ended or the queue was closed.
    void waitForWalkEnd();
    void endWalk();
    // A cancel: take() gives nothing from now on, and waiting workers wake.
    void close();

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<FileJob> m_jobs;
    int m_inHand = 0;
    bool m_walkEnded = false;
    bool m_closed = false;
};
