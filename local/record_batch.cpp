#include "local/record_batch.h"

#include "platform/window_system.h"

RecordBatch::RecordBatch(platform::Container* container, std::size_t size)
    : m_container(container), m_size(size == 0 ? 1 : size) {
    m_pending.reserve(m_size);
}

RecordBatch::~RecordBatch() {
    m_afterFlush = nullptr;
    flush();
}

platform::RecordRef RecordBatch::add(std::unique_ptr<platform::ContainerRecord> record,
                                     platform::RecordRef parent) {
    // Named while this worker still owns it: once handed over it may be freed at any time.
    const platform::RecordRef added(record.get());
    m_pending.push_back({std::move(record), parent});
    if (m_pending.size() >= m_size) {
        flush();
    }
    return added;
}

void RecordBatch::flush() {
    if (m_pending.empty()) {
        return;
    }
    if (m_admit) {
        // The admission and the hand-over share one trip, so no other fill can
        // take the container over between them.
        platform::onWindowThread([&] {
            m_refused = m_refused || !m_admit();
            if (!m_refused) {
                m_dropped += m_container->insertRecords(std::move(m_pending), false, m_afterFlush);
            }
        });
    } else {
        m_dropped += m_container->insertRecords(std::move(m_pending), false, m_afterFlush);
    }
    m_pending.clear();
    m_pending.reserve(m_size);
}
