/*
 * Moves signals onto the event loop: the handler writes a byte into a pipe, and a QSocketNotifier
 * on the read end empties it and calls back. InstallCloseSignals has to create the pipe first, as
 * OnCloseSignal returns without connecting anything when there is none.
 */
#include "CloseSignals.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    (void)ignored;
}

} // namespace

bool InstallCloseSignals() {
    // Non-blocking, so a full pipe cannot stall the handler and the draining read below ends once
    // the pipe is empty.
    if (g_signalPipe[0] < 0 && pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

void OnCloseSignal(std::function<void()> onSignal) {
    if (g_signalPipe[0] < 0)
        return;
    // A signal that came before this point is still in the pipe: the notifier reports it as
    // soon as the event loop runs.
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier,
                     [onSignal = std::move(onSignal)] {
                         // Three signals waiting together give one onSignal call.
                         char buffer[16];
                         while (read(g_signalPipe[0], buffer, sizeof(buffer)) > 0) {
                         }
                         onSignal();
                     });
}
