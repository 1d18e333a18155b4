/*
 * Tracks running transfers and batches for the progress bar and the log, and carries the user's
 * cancel. Each RunningTransfer and BatchActivity adds a shared Slot to the global lists under
 * g_slotsMutex. A RunningTransfer also points the thread-local t_slot at its slot, so the
 * library's progress callback updates the transfer running on the calling thread. Each report
 * posts FTPM_PROGRESS; the window thread then sums all slots and batch counts through
 * transferTotals and feeds the moved total to TransferRate. A cancel raises a counter that each
 * CancelWatch compares with the value it saw when made.
 */
#include "shell/transfer_activity.h"

#include "ftp/ftp_library.h"
#include "platform/window_system.h"
#include "shell/message_log.h"
#include "shell/process_values.h"
#include "shell/status_texts.h"
#include "shell/user_messages.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

constexpr std::uint32_t STR_DOWNLOAD_STARTED = 0x4C7;
constexpr std::uint32_t STR_UPLOAD_STARTED = 0x4C8;
constexpr std::uint32_t STR_DOWNLOAD_DONE = 0x4C9;
constexpr std::uint32_t STR_UPLOAD_DONE = 0x4CA;
constexpr std::uint32_t STR_DOWNLOAD_STOPPED = 0x4CB;
constexpr std::uint32_t STR_UPLOAD_STOPPED = 0x4CC;
constexpr std::uint32_t STR_KEPT_FOR_RESUMING = 0x79A;

// How quickly the shown rate follows a change: after this long, about two
// thirds of the way.
constexpr double rateSeconds = 3.0;

std::atomic<platform::WindowHandle> g_window{nullptr};
// Bytes moved by all transfers since the start. It only grows, so TransferRate can take
// differences of it.
std::atomic<std::uint64_t> g_moved{0};
// Raised by each cancel, so every watch made before a cancel sees it and none made after does.
std::atomic<std::uint64_t> g_cancels{0};
std::atomic<int> g_runs{0}; // live CancelWatches

void postProgress(std::uint64_t bytes) {
    // With no window registered, progress is still counted but not announced.
    if (const platform::WindowHandle window = g_window.load(std::memory_order_relaxed)) {
        platform::postMessage(window, FTPM_PROGRESS, bytes, 0);
    }
}

} // namespace

struct BatchActivity::Slot {
    std::function<BatchCounts()> counts;
};

struct RunningTransfer::Slot {
    // The batch it belongs to, kept while it runs; null for a lone transfer.
    std::shared_ptr<BatchActivity::Slot> batch;
    TransferDirection direction;
    std::string host;
    std::string name;
    std::uint64_t expected = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    // Written on the transferring thread, read by the window thread.
    std::atomic<std::uint64_t> done{0};
    std::atomic<std::uint64_t> total{0};
    std::atomic<std::uint64_t> moved{0};
    // Transferring thread only: the last count, so that only new bytes count
    // as moved (not those a resumed download starts with).
    bool reported = false;
    std::uint64_t last = 0;
};

namespace {

std::mutex g_slotsMutex;
std::vector<std::shared_ptr<RunningTransfer::Slot>> g_slots;
std::vector<std::shared_ptr<BatchActivity::Slot>> g_batches;
// Set and cleared by RunningTransfer on its own thread. Threads with no transfer leave it null,
// and their reports are ignored.
thread_local RunningTransfer::Slot* t_slot = nullptr;

void onProgress(std::uint64_t bytesSoFar, std::uint64_t bytesTotal) {
    RunningTransfer::Slot* slot = t_slot;
    if (slot == nullptr) {
        return;
    }
    // The first report only sets the baseline. A resumed download whose first report is 500 bytes
    // counts nothing; a next report of 800 then adds 300 to moved. A report below last adds
    // nothing but moves the baseline.
    if (slot->reported && bytesSoFar > slot->last) {
        const std::uint64_t moved = bytesSoFar - slot->last;
        slot->moved += moved;
        g_moved += moved;
    }
    slot->reported = true;
    slot->last = bytesSoFar;
    slot->done.store(bytesSoFar);
    // A size given at construction wins over the size the library reports.
    if (slot->expected == 0) {
        slot->total.store(bytesTotal);
    }
    postProgress(bytesSoFar);
}

std::string rateText(std::uint64_t bytes, std::chrono::steady_clock::duration elapsed) {
    // Clamped to one millisecond so that a transfer ending at once does not divide by zero.
    // Example: 3000000 bytes in 2 s gives sizeText(1500000), which is "1.4 MiB".
    const double seconds = std::max(std::chrono::duration<double>(elapsed).count(), 0.001);
    return sizeText(static_cast<std::uint64_t>(static_cast<double>(bytes) / seconds));
}

} // namespace

BatchActivity::BatchActivity(std::function<BatchCounts()> counts)
    : m_slot(std::make_shared<Slot>()) {
    m_slot->counts = std::move(counts);
    {
        std::lock_guard lock(g_slotsMutex);
        g_batches.push_back(m_slot);
    }
    // The post makes the window read the sums again, so the bar shows the batch as soon as it
    // starts.
    postProgress(0);
}

BatchActivity::~BatchActivity() {
    {
        std::lock_guard lock(g_slotsMutex);
        std::erase(g_batches, m_slot);
    }
    postProgress(0);
}

RunningTransfer::RunningTransfer(TransferDirection direction, std::string_view host,
                                 std::string_view name, std::uint64_t expectedBytes,
                                 const BatchActivity* batch)
    : m_slot(std::make_shared<Slot>()) {
    if (batch != nullptr) {
        // Sharing the batch slot keeps it alive for as long as this transfer holds it.
        m_slot->batch = batch->m_slot;
    }
    m_slot->direction = direction;
    m_slot->host = std::string(host);
    m_slot->name = std::string(name);
    m_slot->expected = expectedBytes;
    // Starts total at the expected size; onProgress replaces it with the library's size only when
    // expected is 0.
    m_slot->total = expectedBytes;
    {
        std::lock_guard lock(g_slotsMutex);
        g_slots.push_back(m_slot);
    }
    // Must be made on the thread that runs the transfer, since only that thread's progress reports
    // reach this slot.
    t_slot = m_slot.get();
    const bool download = direction == TransferDirection::Download;
    logMessage(platform::LogLineKind::Note, host,
               fillIn(loadString(download ? STR_DOWNLOAD_STARTED : STR_UPLOAD_STARTED), {name}));
    postProgress(0);
}

RunningTransfer::~RunningTransfer() {
    // Cleared so that later reports on this thread are no longer counted for this transfer.
    t_slot = nullptr;
    {
        std::lock_guard lock(g_slotsMutex);
        std::erase(g_slots, m_slot);
    }
    postProgress(0);
}

void RunningTransfer::finished(bool succeeded, std::uint64_t keptBytes) {
    const Slot& slot = *m_slot;
    const bool download = slot.direction == TransferDirection::Download;
    const auto elapsed = std::chrono::steady_clock::now() - slot.started;
    // The rate uses only the bytes this run moved, not the part a resumed download already had.
    const std::string rate = rateText(slot.moved, elapsed);
    if (succeeded) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        // On success the log gives done, the local file's full size, while the rate still reflects
        // only the moved bytes.
        logMessage(platform::LogLineKind::Note, slot.host,
                   fillIn(loadString(download ? STR_DOWNLOAD_DONE : STR_UPLOAD_DONE),
                          {slot.name, sizeText(slot.done), durationText(seconds), rate}));
    } else {
        // What this run moved, which a resumed run started past; what is kept
        // for the next one is said apart.
        std::string text = fillIn(loadString(download ? STR_DOWNLOAD_STOPPED : STR_UPLOAD_STOPPED),
                                  {slot.name, sizeText(slot.moved), rate});
        if (keptBytes > 0) {
            text += fillIn(loadString(STR_KEPT_FOR_RESUMING), {sizeText(keptBytes)});
        }
        logMessage(platform::LogLineKind::Note, slot.host, text);
    }
}

TransferTotals transferTotals() {
    TransferTotals totals;
    bool allKnown = true;
    {
        std::lock_guard lock(g_slotsMutex);
        for (const auto& slot : g_slots) {
            // Bytes of batched transfers count here, because a batch's bytesDone covers only its
            // finished files. Their size and running count come from the batch instead.
            totals.done += slot->done;
            if (slot->batch) {
                continue; // its size is in the batch's total
            }
            ++totals.running;
            const std::uint64_t total = slot->total;
            allKnown = allKnown && total > 0;
            totals.total += total;
        }
        // A batch's own count covers the files it finished; the bytes of
        // those on their way came with their transfers above.
        for (const auto& batch : g_batches) {
            ++totals.running;
            // Called while g_slotsMutex is held.
            const BatchCounts counts = batch->counts();
            totals.done += counts.bytesDone;
            totals.total += counts.bytesTotal;
            allKnown = allKnown && counts.bytesTotal > 0;
            totals.filesDone += counts.filesDone;
            totals.filesTotal += counts.filesTotal;
        }
    }
    // One unknown size makes the whole total 0, so a partial sum is never shown as the total.
    if (!allKnown) {
        totals.total = 0;
    }
    totals.moved = g_moved;
    return totals;
}

double TransferRate::update(std::chrono::steady_clock::time_point now, std::uint64_t moved) {
    // The first call only records a baseline and returns 0, since a rate needs two samples.
    if (!m_started) {
        m_started = true;
        m_last = now;
        m_moved = moved;
        return m_rate;
    }
    const double seconds = std::chrono::duration<double>(now - m_last).count();
    // When the clock has not moved, the baseline stays as it is, so the next call spans the whole
    // interval.
    if (seconds <= 0) {
        return m_rate;
    }
    // The blend weight is 1 - exp(-seconds / rateSeconds). After one second it is about 0.28, so a
    // shown 1000 B/s with a current 2000 B/s moves to about 1283 B/s. After three seconds the
    // weight is about 0.63.
    const double current = static_cast<double>(moved - m_moved) / seconds;
    // The first figure is taken as it is; later ones move the average.
    m_rate = m_rate == 0 ? current
                         : m_rate + (1 - std::exp(-seconds / rateSeconds)) * (current - m_rate);
    m_last = now;
    m_moved = moved;
    return m_rate;
}

void TransferRate::reset() {
    *this = TransferRate();
}

void cancelRunningTransfers() {
    // Raised before the library call, so any watch checked after this point sees the cancel.
    ++g_cancels;
    ftpCancelTransfers();
}

// Takes the cancel count now; only cancels after this point make requested() true.
CancelWatch::CancelWatch() : m_start(g_cancels.load()) {
    ++g_runs;
}

CancelWatch::~CancelWatch() {
    --g_runs;
}

bool transfersRunning() {
    // g_runs covers the gaps between files, when no RunningTransfer exists but a worker's run is
    // still going.
    return g_runs.load() > 0 || transferTotals().running > 0;
}

bool CancelWatch::requested() const {
    return g_cancels.load() != m_start;
}

void registerFtpProgressWindow(platform::WindowHandle window) {
    g_window.store(window);
    // The callback is installed only while a window is registered. With nullptr the library gets
    // no callback, and no bytes are counted.
    ftpSetProgressCallback(window != nullptr ? &onProgress : nullptr);
}
