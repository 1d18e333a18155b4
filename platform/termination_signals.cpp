/*
 * Turns SIGTERM, SIGINT and SIGHUP into a posted window message through a socket pair. The signal
 * handler writes one byte to one end, and a notifier on the other end, run by the window thread's
 * event loop, reads that byte and posts the message.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

int g_pipe[2] = {-1, -1};
std::unique_ptr<QSocketNotifier> g_notifier;

void onSignal(int) {
    const char byte = 1;
    // Only async-signal-safe work here: the window thread does the rest.
    (void)!::write(g_pipe[0], &byte, 1);
}

} // namespace

void postOnTerminationSignals(WindowHandle window, MsgId message, MsgParam mp1) {
    // The socket pair is made only once. A later call keeps it but replaces the notifier, and so
    // its connection, so only the latest window and message are posted.
    if (g_pipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        return;
    }
    g_notifier = std::make_unique<QSocketNotifier>(g_pipe[1], QSocketNotifier::Read);
    QObject::connect(g_notifier.get(), &QSocketNotifier::activated, [window, message, mp1] {
        char byte = 0;
        (void)!::read(g_pipe[1], &byte, 1);
        postMessage(window, message, mp1, 0);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls interrupted by these signals restart instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

void restoreTerminationSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        std::signal(signal, SIG_DFL);
    }
    g_notifier.reset();
}

} // namespace platform
