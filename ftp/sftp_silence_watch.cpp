#include "ftp/sftp_silence_watch.h"

#include "ftp/cancel.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <optional>

namespace ftp::detail {
namespace {

thread_local SilenceWatch* t_watch = nullptr;

// How long a cancelled call may go without a byte from the server before its
// socket is shut: one that still hears answers (a transfer collecting those of
// its requests) ends by itself and keeps the session.
constexpr std::chrono::milliseconds cancelGrace(500);

// How long the socket has received no data, by the kernel's count.
std::chrono::milliseconds sinceLastData(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        return std::chrono::milliseconds::zero();
    }
    return std::chrono::milliseconds(info.tcpi_last_data_recv);
}

} // namespace

SilenceWatch::SilenceWatch(int timeoutMs, const CancelToken* cancel)
    : m_timeout(std::max(timeoutMs, 1)), m_since(std::chrono::steady_clock::now()),
      m_cancel(cancel), m_outer(t_watch) {
    t_watch = this;
    m_thread = std::thread([this] { run(); });
}

SilenceWatch::~SilenceWatch() {
    stop();
    t_watch = m_outer;
}

void SilenceWatch::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void SilenceWatch::watch(int fd) {
    std::lock_guard lock(m_mutex);
    m_fd = fd;
    m_since = std::chrono::steady_clock::now();
}

void SilenceWatch::setPaused(bool paused) {
    std::lock_guard lock(m_mutex);
    m_paused = paused;
    m_since = std::chrono::steady_clock::now();
}

void SilenceWatch::run() {
    // A few looks per timeout, so that it trips soon after it ran out; and
    // several a second, so that a cancel ends the call within one.
    const auto tick =
        std::clamp(m_timeout / 4, std::chrono::milliseconds(10), std::chrono::milliseconds(100));
    std::optional<std::chrono::steady_clock::time_point> cancelSeen;
    std::unique_lock lock(m_mutex);
    while (!m_wake.wait_for(lock, tick, [this] { return m_stop; })) {
        if (m_fd < 0) {
            continue;
        }
        if (m_cancel != nullptr && m_cancel->cancelled()) {
            const auto now = std::chrono::steady_clock::now();
            if (!cancelSeen) {
                cancelSeen = now;
            }
            const auto quiet =
                std::min(std::chrono::duration_cast<std::chrono::milliseconds>(now - *cancelSeen),
                         sinceLastData(m_fd));
            if (quiet >= cancelGrace) {
                m_cancelled.store(true);
                ::shutdown(m_fd, SHUT_RDWR);
                return;
            }
        }
        if (m_paused) {
            continue;
        }
        // The kernel counts from the last data of the session, which may be
        // long before this call began.
        const auto watched = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - m_since);
        if (std::min(watched, sinceLastData(m_fd)) >= m_timeout) {
            m_tripped.store(true);
            ::shutdown(m_fd, SHUT_RDWR);
            return;
        }
    }
}

SilenceWatch::Pause::Pause() : m_watch(t_watch) {
    if (m_watch != nullptr) {
        m_watch->setPaused(true);
    }
}

SilenceWatch::Pause::~Pause() {
    if (m_watch != nullptr) {
        m_watch->setPaused(false);
    }
}

} // namespace ftp::detail
