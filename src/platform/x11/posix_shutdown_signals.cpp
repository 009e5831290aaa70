/*
 * Turns SIGINT and SIGTERM into a handler call on the event loop: the signal handler writes one
 * byte into a socket pair, and a notifier on the other end reads it and runs the handler in
 * context's thread.
 */
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

#include "platform/shutdown_signals.h"

namespace trelvo {

namespace {

int signal_pipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop does the rest.
void on_signal(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = write(signal_pipe[1], &byte, 1);
}

}  // namespace

void on_shutdown_request(QObject& context, std::function<void()> handler) {
    // Only the first call installs anything; a later call, or a failed socketpair, returns without
    // setting up a notifier or signal handlers.
    if (signal_pipe[0] != -1 || socketpair(AF_UNIX, SOCK_STREAM, 0, signal_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, &context);
    QObject::connect(notifier, &QSocketNotifier::activated, &context,
                     [handler = std::move(handler)] {
                         char byte;
                         // One byte is drained per activation, so each signal runs the handler
                         // once.
                         [[maybe_unused]] auto n = read(signal_pipe[0], &byte, 1);
                         handler();
                     });
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace trelvo
