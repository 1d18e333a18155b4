#include "platform/sanitizer_hints.h"

#include <QCoreApplication>
#include <QEvent>

#if defined(__SANITIZE_THREAD__)
#define QORFTP_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QORFTP_THREAD_SANITIZER 1
#endif
#endif

#ifdef QORFTP_THREAD_SANITIZER
#include <QThreadPool>

#include <latch>
#include <memory>

extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace platform::sanitizer {

#ifdef QORFTP_THREAD_SANITIZER

namespace {

// While it lives, the sanitizer does not follow this thread's reads and writes.
struct Unwatched {
    Unwatched() {
        AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    }
    // A thread must end watched again: the sanitizer stops the process otherwise.
    ~Unwatched() {
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
        AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    }
    Unwatched(const Unwatched&) = delete;
    Unwatched& operator=(const Unwatched&) = delete;
};

} // namespace

// Qt appends the message to its list of posted events under a lock of its
// own, while the window thread takes entries out under the same lock; that
// lock is invisible here, so what Qt does inside postEvent is not followed.
// The poster's own writes, the handler and everything else stay watched.
void postToWindowThread(QObject* receiver, QEvent* message) {
    __tsan_release(message);
    {
        const Unwatched insideQt;
        QCoreApplication::postEvent(receiver, message);
    }
}

void messageArrived(QEvent* message) {
    __tsan_acquire(message);
}

// QtGui splits large fills and image conversions across Qt's global pool and
// waits for the pieces with Qt's own locks, invisible here, so the pool's
// threads seem to race with the window thread and with each other. None of
// our code runs there (our workers are std::thread). Each of the pool's
// threads takes one task that leaves it unwatched for the rest of its life,
// and the threads are kept, so that no new, watched thread takes the place of
// an idle one. Qt ends them when the application object goes; the next window
// system tells the new ones.
void leaveQtThreadPoolUnwatched() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    const int threads = pool->maxThreadCount();
    // Each task waits for all the others: so each has a thread of its own.
    auto together = std::make_shared<std::latch>(threads);
    auto told = std::make_shared<std::latch>(threads);
    for (int i = 0; i < threads; ++i) {
        pool->start([together, told] {
            thread_local Unwatched untilTheThreadEnds;
            together->arrive_and_wait();
            told->count_down();
        });
    }
    told->wait();
}

#else

void postToWindowThread(QObject* receiver, QEvent* message) {
    QCoreApplication::postEvent(receiver, message);
}

void messageArrived(QEvent*) {}

void leaveQtThreadPoolUnwatched() {}

#endif

} // namespace platform::sanitizer
