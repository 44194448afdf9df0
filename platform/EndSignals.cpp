/*
 * Turns the ending signals into one call made from the event loop, by way of a pipe: the handler
 * writes a byte, and the notifier on the read end wakes the loop, drains the pipe and runs the
 * callback.
 */
#include "platform/EndSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
int pipeEnds[2] = {-1, -1};

// Only what is safe in a signal handler: one write to the pipe the event loop watches.
void Heard(int signal) {
    const int saved = errno;
    const auto byte = static_cast<char>(signal);
    (void)!write(pipeEnds[1], &byte, 1);
    errno = saved;
}
} // namespace

void EndOnSignals(std::function<void()> end) {
    // Non-blocking, so that a full pipe cannot stall the handler and the draining read returns
    // once the pipe is empty.
    if (pipeEnds[0] < 0 && pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp,
                     [notifier, end = std::move(end), ended = false]() mutable {
                         char bytes[16];
                         while (read(pipeEnds[0], bytes, sizeof bytes) > 0) {
                         }
                         if (ended)
                             return;
                         ended = true;
                         notifier->setEnabled(false);
                         end();
                     });
    // Installed last, so that Heard has an open pipe from its first call.
    struct sigaction action {};
    action.sa_handler = Heard;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal, &action, nullptr);
}
