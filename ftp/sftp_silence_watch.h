#pragma once
// A watch over a running SFTP call. libssh's SFTP requests wait for their
// answer without end when the server stops answering; the watch shuts the
// call's socket once nothing has come in on it for the reply timeout, so that
// the call ends and fails with the timeout error instead. It shuts it too when
// the user cancels the call and the server then stays silent a moment (a
// transfer that hears the cancel collects its answers and keeps the session).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ftp::detail {

class CancelToken;

class SilenceWatch {
  public:
    // cancel: the call's token, or nullptr.
    explicit SilenceWatch(int timeoutMs, const CancelToken* cancel = nullptr);
    ~SilenceWatch();
    SilenceWatch(const SilenceWatch&) = delete;
    SilenceWatch& operator=(const SilenceWatch&) = delete;

    // Starts watching the connection's socket.
    void watch(int fd);
    // Ends the watch: the socket is not touched afterwards (call it before the
    // socket closes). The destructor stops it too.
    void stop();
    // True once the watch shut the socket for the silence.
    bool tripped() const { return m_tripped.load(); }
    // True once it shut the socket for the user's cancel.
    bool cancelled() const { return m_cancelled.load(); }
    const CancelToken* cancelToken() const { return m_cancel; }

    // Held on the call's thread while the user is asked something (a host
    // key, a passphrase): the server owes no answer meanwhile.
    class Pause {
      public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

      private:
        SilenceWatch* m_watch;
    };

  private:
    void run();
    void setPaused(bool paused);

    const std::chrono::milliseconds m_timeout;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_paused = false;
    int m_fd = -1;
    // Where the stretch being watched began: the call's start or the end of a pause.
    std::chrono::steady_clock::time_point m_since;
    std::atomic<bool> m_tripped{false};
    const CancelToken* m_cancel;
    std::atomic<bool> m_cancelled{false};
    SilenceWatch* m_outer; // the watch of an enclosing call on this thread, if any
    std::thread m_thread;
};

} // namespace ftp::detail
