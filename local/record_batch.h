#pragma once
// Records built on a worker and handed to their container in batches: each hand-over
// is one round trip to the window thread, so a fill of many records costs a few
// trips instead of one per record.

#include "platform/container.h"

#include <cstddef>
#include <functional>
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
    // The parent may be a record queued earlier. Returns the record as a later batch
    // may name it as a parent; the container owns the record once it is handed over.
    platform::RecordRef add(std::unique_ptr<platform::ContainerRecord> record,
                            platform::RecordRef parent);

    // Hands what is queued to the container, without redrawing. A record whose
    // parent has left the container meanwhile is dropped there.
    void flush();

    // Runs on the window thread right after each hand-over, in the same trip (empty:
    // nothing runs).
    void setAfterFlush(std::function<void()> check) { m_afterFlush = std::move(check); }

    // Asked on the window thread before each hand-over: once it says no (a newer
    // fill has taken the container over), this batch hands over nothing more.
    void setAdmission(std::function<bool()> admit) { m_admit = std::move(admit); }
    // True once the admission said no.
    bool refused() const { return m_refused; }

    platform::Container* container() const { return m_container; }
    // Records the container dropped so far.
    std::size_t dropped() const { return m_dropped; }

  private:
    platform::Container* m_container;
    std::size_t m_size;
    std::vector<platform::PendingInsert> m_pending;
    std::function<void()> m_afterFlush;
    std::function<bool()> m_admit;
    bool m_refused = false;
    std::size_t m_dropped = 0;
};
