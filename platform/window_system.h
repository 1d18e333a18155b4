#pragma once
// The window thread: message loop, posted and sent messages, timers.
//
// Exactly one WindowSystem exists while the program (or a test) runs; it is
// created on the thread that becomes the window thread, after the Qt core
// application object. Both backends use it unchanged.

#include "platform/messages.h"

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class Backend;

class WindowSystem {
  public:
    explicit WindowSystem(Backend& backend);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    static WindowSystem& instance();
    static bool exists();

    Backend& backend() const { return m_backend; }
    bool isWindowThread() const;

    bool post(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2);
    MsgParam send(WindowHandle window, MsgId id, MsgParam mp1, MsgParam mp2);

    // Runs work on the window thread and waits for it: the way a worker reads or
    // changes anything the window thread owns. A direct call on the window thread.
    // Returns false (without running it) once the message loop has ended.
    bool runOnWindowThread(const std::function<void()>& work);

    // Runs the message loop until WM_QUIT is posted; returns false if it ended early.
    void runMessageLoop();
    bool loopEnded() const;

    // Handles queued messages until the condition holds or the time is up; tests use it.
    bool processUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10));
    void processPending();

    // Timers post WM_TIMER with the timer id in mp1.
    void startTimer(WindowHandle window, std::uint32_t timerId, int intervalMs);
    void stopTimer(WindowHandle window, std::uint32_t timerId);
    // Milliseconds until the timer fires next (0 when it is due), or -1 when it does not run.
    int timerRemainingMs(WindowHandle window, std::uint32_t timerId) const;

    // Every window about to be destroyed is forgotten here, so that a late
    // message to it is dropped instead of reaching freed memory.
    void windowDestroyed(WindowHandle window);
    void windowBorn(WindowHandle window);

    struct Impl;

  private:
    Backend& m_backend;
    std::unique_ptr<Impl> m_impl;
};

// Shorthand for WindowSystem::instance().runOnWindowThread.
bool onWindowThread(const std::function<void()>& work);

} // namespace platform
