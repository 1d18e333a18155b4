/*
 * Runs the Qt event loop of the single window thread and carries messages to windows through it.
 * post queues a message event. send and runOnWindowThread queue work and block the caller until
 * the window thread has run it, or until endLoop releases every waiting sender. Destroyed windows
 * go into a dead set under the shared mutex, so late messages and sends to them are dropped. Once
 * WM_QUIT arrives or the system is destroyed, the ended flag makes post, send and
 * runOnWindowThread refuse new work.
 */
#include "platform/window_system.h"

#include "platform/backend.h"
#include "platform/sanitizer_hints.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace platform {

namespace {

WindowSystem* g_instance = nullptr;

// A send waiting for the window thread.
struct PendingSend {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::function<void()> work;

    void finish() {
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    }
};

// One event type, registered once for the process, carries both posted messages and sends.
// Impl::event tells them apart by whether send is set.
const QEvent::Type MessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Either a posted message or a send (work to run, then release the waiting thread).
class MessageEvent : public QEvent {
  public:
    MessageEvent(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2)
        : QEvent(MessageEventType), window(window), id(id), mp1(mp1), mp2(mp2) {}
    explicit MessageEvent(std::shared_ptr<PendingSend> send)
        : QEvent(MessageEventType), send(std::move(send)) {}

    WindowHandle window = nullptr;
    MsgId id = 0;
    MsgParam mp1 = 0;
    MsgParam mp2 = 0;
    std::shared_ptr<PendingSend> send;
};

} // namespace

struct WindowSystem::Impl : QObject {
    explicit Impl(WindowSystem& owner) : owner(owner) {}

    bool event(QEvent* event) override {
        // First of all: even the event's type was written by the poster.
        sanitizer::messageArrived(event);
        if (event->type() != MessageEventType) {
            return QObject::event(event);
        }
        auto* message = static_cast<MessageEvent*>(event);
        if (message->send) {
            runSend(message->send);
        } else {
            deliver(message->window, message->id, message->mp1, message->mp2);
        }
        return true;
    }

    void runSend(const std::shared_ptr<PendingSend>& send) {
        {
            std::lock_guard lock(mutex);
            // The send is removed before its work runs, so an endLoop called from inside the work
            // cannot release the sender while the work is still running.
            pendingSends.erase(send);
        }
        // After the loop has ended the work is skipped, but the sender is still released.
        if (!ended.load()) {
            send->work();
        }
        send->finish();
    }

    void deliver(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
        // WM_QUIT is tested before the alive check, so it ends the loop whatever window it names,
        // even a dead or null one.
        if (id == WM_QUIT) {
            endLoop();
            return;
        }
        if (ended.load() || !isAlive(window)) {
            return;
        }
        window->dispatch(id, mp1, mp2);
    }

    bool isAlive(WindowHandle window) {
        std::lock_guard lock(mutex);
        return dead.count(window) == 0;
    }

    void endLoop() {
        std::set<std::shared_ptr<PendingSend>> waiting;
        {
            std::lock_guard lock(mutex);
            // ended is set and the waiting sends are taken under the same mutex that
            // runOnWindowThread holds while it registers a send. So every send is either refused
            // there or finished here, and no worker waits forever.
            ended = true;
            waiting.swap(pendingSends);
        }
        for (const auto& send : waiting) {
            send->finish();
        }
        if (loop) {
            loop->quit();
        }
    }

    WindowSystem& owner;
    std::mutex mutex;
    std::set<std::shared_ptr<PendingSend>> pendingSends;
    std::set<WindowHandle> dead; // destroyed windows; late messages to them are dropped
    std::atomic<bool> ended{false};
    QEventLoop* loop = nullptr;
    QThread* windowThread = nullptr;
    // A timer may be stopped or restarted from its own WM_TIMER, inside its signal:
    // it is freed once the signal has returned.
    struct TimerDisposal {
        void operator()(QTimer* timer) const {
            timer->stop();
            timer->deleteLater();
        }
    };
    std::map<std::pair<WindowHandle, std::uint32_t>, std::unique_ptr<QTimer, TimerDisposal>> timers;
};

WindowSystem::WindowSystem(Backend& backend)
    : m_backend(backend), m_impl(std::make_unique<Impl>(*this)) {
    m_impl->windowThread = QThread::currentThread();
    g_instance = this;
    sanitizer::leaveQtThreadPoolUnwatched();
}

WindowSystem::~WindowSystem() {
    // Ending the loop first releases any worker blocked in runOnWindowThread before the instance
    // goes away.
    m_impl->endLoop();
    m_impl->timers.clear();
    g_instance = nullptr;
}

WindowSystem& WindowSystem::instance() {
    return *g_instance;
}
bool WindowSystem::exists() {
    return g_instance != nullptr;
}

bool WindowSystem::isWindowThread() const {
    return QThread::currentThread() == m_impl->windowThread;
}

bool WindowSystem::post(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    if (m_impl->ended.load()) {
        return false;
    }
    sanitizer::postToWindowThread(m_impl.get(), new MessageEvent(window, id, mp1, mp2));
    return true;
}

MsgParam WindowSystem::send(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    MsgParam result = 0;
    // result may be captured by reference because runOnWindowThread returns only after the work
    // has run or been given up. A dead window or an ended loop leaves result at 0.
    runOnWindowThread([&] {
        if (m_impl->isAlive(window)) {
            result = window->dispatch(id, mp1, mp2);
        }
    });
    return result;
}

bool WindowSystem::runOnWindowThread(const std::function<void()>& work) {
    // On the window thread the work runs at once, since queuing it and then waiting would block
    // the only thread that could run it.
    if (isWindowThread()) {
        if (m_impl->ended.load()) {
            return false;
        }
        work();
        return true;
    }
    auto pending = std::make_shared<PendingSend>();
    pending->work = work;
    {
        std::lock_guard lock(m_impl->mutex);
        if (m_impl->ended) {
            return false;
        }
        m_impl->pendingSends.insert(pending);
    }
    sanitizer::postToWindowThread(m_impl.get(), new MessageEvent(pending));
    std::unique_lock lock(pending->mutex);
    pending->done.wait(lock, [&] { return pending->finished; });
    return !m_impl->ended.load();
}

void WindowSystem::runMessageLoop() {
    if (m_impl->ended.load()) {
        return;
    }
    QEventLoop loop;
    m_impl->loop = &loop;
    loop.exec();
    m_impl->loop = nullptr;
}

bool WindowSystem::loopEnded() const {
    return m_impl->ended.load();
}

bool WindowSystem::processUntil(const std::function<bool()>& condition,
                                std::chrono::milliseconds timeout) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        // The time is checked only after the condition has failed, so a condition that already
        // holds returns true at once, even with a zero timeout.
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

void WindowSystem::processPending() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void WindowSystem::startTimer(WindowHandle window, std::uint32_t timerId, int intervalMs) {
    // operator[] makes an empty slot for a new pair. For a pair that is already running, reset
    // hands the old timer to TimerDisposal. So a restart stops the old timer first, and at most
    // one timer runs per window and id.
    auto& timer = m_impl->timers[{window, timerId}];
    timer.reset(new QTimer());
    QObject::connect(timer.get(), &QTimer::timeout, m_impl.get(),
                     [this, window, timerId] { m_impl->deliver(window, WM_TIMER, timerId, 0); });
    // A coarse timer may be late by a twentieth of its interval: seconds for the clock.
    timer->setTimerType(Qt::PreciseTimer);
    timer->start(intervalMs);
}

int WindowSystem::timerRemainingMs(WindowHandle window, std::uint32_t timerId) const {
    const auto found = m_impl->timers.find({window, timerId});
    return found == m_impl->timers.end() ? -1 : found->second->remainingTime();
}

void WindowSystem::stopTimer(WindowHandle window, std::uint32_t timerId) {
    m_impl->timers.erase({window, timerId});
}

void WindowSystem::windowDestroyed(WindowHandle window) {
    for (auto it = m_impl->timers.begin(); it != m_impl->timers.end();) {
        // Every timer of the window is erased, and TimerDisposal stops each one, so none fires
        // into the destroyed window.
        it = it->first.first == window ? m_impl->timers.erase(it) : std::next(it);
    }
    std::lock_guard lock(m_impl->mutex);
    m_impl->dead.insert(window);
}

void WindowSystem::windowBorn(WindowHandle window) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->dead.erase(window);
}

bool onWindowThread(const std::function<void()>& work) {
    return WindowSystem::instance().runOnWindowThread(work);
}

bool postMessage(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    return WindowSystem::exists() && WindowSystem::instance().post(window, id, mp1, mp2);
}

MsgParam sendMessage(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2) {
    return WindowSystem::exists() ? WindowSystem::instance().send(window, id, mp1, mp2) : 0;
}

} // namespace platform
