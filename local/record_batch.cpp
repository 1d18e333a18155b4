#include "local/record_batch.h"

RecordBatch::RecordBatch(platform::Container* container, std::size_t size)
    : m_container(container), m_size(size == 0 ? 1 : size) {
    m_pending.reserve(m_size);
}

RecordBatch::~RecordBatch() {
    flush();
}

void RecordBatch::queue(std::unique_ptr<platform::ContainerRecord> record,
                        platform::ContainerRecord* parent) {
    m_pending.push_back({std::move(record), parent});
    if (m_pending.size() >= m_size) {
        flush();
    }
}

void RecordBatch::flush() {
    if (m_pending.empty()) {
        return;
    }
    m_container->insertRecords(std::move(m_pending), false);
    m_pending.clear();
    m_pending.reserve(m_size);
}
