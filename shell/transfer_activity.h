#pragma once
// The transfers the workers run, as the status line's bar and the log follow
// them, and the user's cancel.
//
// A worker announces each file it moves with a RunningTransfer on its own
// thread; the FTP library's progress reports on that thread count for it and
// post FTPM_PROGRESS to the registered window, which reads the sums of all
// running transfers. Reports of threads without one (listings) are left out.

#include "platform/messages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

enum class TransferDirection { Download, Upload };

class BatchActivity;

class RunningTransfer {
  public:
    // expectedBytes: the size the local file will reach (the listing's size of
    // a download); 0: the size the library learns, if any. A transfer of a
    // batch counts into the batch's sums instead of standing alone.
    RunningTransfer(TransferDirection direction, std::string_view host, std::string_view name,
                    std::uint64_t expectedBytes, const BatchActivity* batch = nullptr);
    ~RunningTransfer();
    RunningTransfer(const RunningTransfer&) = delete;
    RunningTransfer& operator=(const RunningTransfer&) = delete;

    // Logs the end with the bytes this run moved and their rate; a transfer
    // that did not finish also tells what it keeps for resuming (keptBytes, 0:
    // nothing).
    void finished(bool succeeded, std::uint64_t keptBytes = 0);

    struct Slot;

  private:
    std::shared_ptr<Slot> m_slot;
};

// What a batch of many files tells the bar about itself.
struct BatchCounts {
    std::uint64_t filesDone = 0;  // done, failed or skipped
    std::uint64_t filesTotal = 0; // found so far
    std::uint64_t bytesDone = 0;  // of the files done
    std::uint64_t bytesTotal = 0; // of the files found
};

// A batch as the bar follows it, from its start to its end: the files done
// of the total and the bytes of the whole batch, its running files' bytes
// included. Made and ended on the thread that runs the batch; counts() is
// asked on the window thread and must not block.
class BatchActivity {
  public:
    explicit BatchActivity(std::function<BatchCounts()> counts);
    ~BatchActivity();
    BatchActivity(const BatchActivity&) = delete;
    BatchActivity& operator=(const BatchActivity&) = delete;

    struct Slot;

  private:
    friend class RunningTransfer;
    std::shared_ptr<Slot> m_slot;
};

// The sums over the running transfers and batches.
struct TransferTotals {
    int running = 0;
    std::uint64_t done = 0;       // bytes their local files hold
    std::uint64_t total = 0;      // the sizes they will reach; 0 when one is not known
    std::uint64_t moved = 0;      // bytes moved by every transfer since the start
    std::uint64_t filesDone = 0;  // of the running batches
    std::uint64_t filesTotal = 0; // 0: no batch runs
};
TransferTotals transferTotals();

// The rate of the transfers as a moving average over the last few seconds.
// Window thread.
class TransferRate {
  public:
    // Takes the moved bytes at now; returns bytes per second (0 until known).
    double update(std::chrono::steady_clock::time_point now, std::uint64_t moved);
    void reset();

  private:
    bool m_started = false;
    std::chrono::steady_clock::time_point m_last;
    std::uint64_t m_moved = 0;
    double m_rate = 0;
};

// The user's cancel: the FTP library stops the transfers running now, and
// every CancelWatch taken before sees it.
void cancelRunningTransfers();

// Taken by a worker when it starts a run of transfers, asked before each next
// one. While one lives, transfers are running (also between two files, or
// while the user is asked about one).
class CancelWatch {
  public:
    CancelWatch();
    ~CancelWatch();
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;
    bool requested() const;

  private:
    std::uint64_t m_start;
};

// Whether a run of transfers is under way: closing the window asks first.
bool transfersRunning();

// Makes window the receiver of FTPM_PROGRESS (nullptr: no progress messages).
void registerFtpProgressWindow(platform::WindowHandle window);
