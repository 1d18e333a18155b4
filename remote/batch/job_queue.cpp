/*
 * Guards the batch's pending jobs with one mutex and one condition variable that every change
 * signals; a taken job counts as in hand until finished() or giveBack() releases it.
 */
#include "remote/batch/job_queue.h"

void JobQueue::push(FileJob job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_changed.notify_one();
}

std::optional<FileJob> JobQueue::take() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(
        lock, [this] { return m_closed || !m_jobs.empty() || (m_walkEnded && m_inHand == 0); });
    if (m_closed || m_jobs.empty()) {
        return std::nullopt;
    }
    FileJob job = std::move(m_jobs.front());
    m_jobs.pop_front();
    ++m_inHand;
    return job;
}

void JobQueue::finished() {
    {
        std::lock_guard lock(m_mutex);
        --m_inHand;
    }
    // All waiters wake, since the last finish may be the one that lets every idle take() return
    // empty.
    m_changed.notify_all();
}

void JobQueue::giveBack(FileJob job) {
    {
        std::lock_guard lock(m_mutex);
        --m_inHand;
        m_jobs.push_front(std::move(job));
    }
    m_changed.notify_all();
}

bool JobQueue::walkEnded() const {
    std::lock_guard lock(m_mutex);
    return m_walkEnded;
}

void JobQueue::waitForWalkEnd() {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_closed || m_walkEnded; });
}

void JobQueue::endWalk() {
    {
        std::lock_guard lock(m_mutex);
        m_walkEnded = true;
    }
    m_changed.notify_all();
}

void JobQueue::close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
}
