/*
 * Holds the shared state of one batch. The walk reports files through found and walkEnded, and
 * workers report results through fileDone, fileSkipped and fail. progress and report can read the
 * counts at any time. Each count is a separate atomic read on its own, so one progress snapshot
 * may mix values from just before and just after a change.
 */
#include "remote/batch/batch_state.h"

#include "ftp/ftp_library.h"

#include <algorithm>

BatchState::BatchState(BatchRequest request, BatchObserver* observer)
    : m_request(std::move(request)), m_observer(observer ? observer : &m_silentObserver) {}

bool BatchState::cancelled() const {
    return m_cancelled.load() || (m_request.cancelRequested && m_request.cancelRequested());
}

void BatchState::cancel() {
    m_cancelled = true;
    m_queue.close();
    // A file on its way stops too (within about a second), and keeps what it got.
    ftpCancelTransfers();
}

void BatchState::found(FileJob job) {
    ++m_filesTotal;
    m_bytesTotal += job.size;
    m_queue.push(std::move(job));
}

void BatchState::walkEnded() {
    m_walking = false;
    m_queue.endWalk();
}

void BatchState::fileDone(const FileJob& job) {
    m_bytesDone += job.size;
    ++m_filesDone;
}

void BatchState::fileSkipped(const FileJob& job) {
    // A skipped file's bytes count as done, so bytesDone can still reach bytesTotal when files are
    // skipped.
    m_bytesDone += job.size;
    ++m_filesSkipped;
    m_observer->fileSkipped(job);
}

void BatchState::fail(BatchFailure failure, bool file) {
    if (cancelled()) {
        return; // what the user stopped did not fail
    }
    if (file) {
        ++m_filesFailed;
    }
    m_observer->failed(failure);
    std::lock_guard lock(m_failuresLock);
    m_failures.push_back(std::move(failure));
}

void BatchState::leftOut(const std::string& relativePath) {
    m_observer->leftOut(relativePath);
}

void BatchState::connectionWorking(int connection) {
    std::lock_guard lock(m_connectionsLock);
    m_working.insert(connection);
    int distinct = 0;
    // upper_bound jumps past every copy of a value, so only distinct connections are counted: {0,
    // 0, 2} gives 2.
    for (auto it = m_working.begin(); it != m_working.end(); it = m_working.upper_bound(*it)) {
        ++distinct;
    }
    m_mostWorking = std::max(m_mostWorking.load(), distinct);
}

void BatchState::connectionStopped(int connection) {
    std::lock_guard lock(m_connectionsLock);
    // Only one copy is erased, so a connection that another worker still uses stays counted.
    m_working.erase(m_working.find(connection));
}

BatchProgress BatchState::progress() const {
    BatchProgress progress;
    progress.walking = m_walking.load();
    progress.filesTotal = m_filesTotal.load();
    progress.filesDone = m_filesDone.load();
    progress.filesFailed = m_filesFailed.load();
    progress.filesSkipped = m_filesSkipped.load();
    progress.bytesTotal = m_bytesTotal.load();
    progress.bytesDone = m_bytesDone.load();
    return progress;
}

BatchReport BatchState::report() const {
    BatchReport report;
    report.counts = progress();
    {
        std::lock_guard lock(m_failuresLock);
        report.failures = m_failures;
    }
    report.cancelled = cancelled();
    report.connectionsUsed = m_mostWorking.load();
    return report;
}
