#include "MessagePump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

void PumpMessages() {
    if (!QAbstractEventDispatcher::instance())
        return;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitWithPump(unsigned ms) {
    // A 64-bit monotonic clock: no counter wrap to guard against.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    if (!QAbstractEventDispatcher::instance()) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    // Like every wait, one of 0 ms delivers what is already queued.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The timer only wakes the blocked dispatcher at the deadline; other events wake it sooner.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        wake.start(std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
