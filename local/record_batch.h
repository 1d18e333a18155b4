#pragma once
// Records built on a worker and handed to their container in batches: each hand-over
// is one round trip to the window thread, so a fill of many records costs a few
// trips instead of one per record.

#include "platform/container.h"

#include <cstddef>
#include <memory>
#include <vector>

class RecordBatch {
  public:
    static constexpr std::size_t DefaultSize = 2048;

    explicit RecordBatch(platform::Container* container, std::size_t size = DefaultSize);
    ~RecordBatch();
    RecordBatch(const RecordBatch&) = delete;
    RecordBatch& operator=(const RecordBatch&) = delete;

    // Queues the record as the last child of parent (none: the last top-level record).
    // The parent may be a record queued earlier. The returned pointer stays valid once
    // the record is in the container; the container owns it.
    template <typename T> T* add(std::unique_ptr<T> record, platform::ContainerRecord* parent) {
        T* raw = record.get();
        queue(std::move(record), parent);
        return raw;
    }

    // Hands what is queued to the container, without redrawing.
    void flush();

  private:
    void queue(std::unique_ptr<platform::ContainerRecord> record,
               platform::ContainerRecord* parent);

    platform::Container* m_container;
    std::size_t m_size;
    std::vector<platform::PendingInsert> m_pending;
};
