/*
 * Checks that PumpMessages and WaitWithPump deliver queued calls and timers, that a wait lasts at
 * least its time, and that it sleeps meanwhile. Most tests run on the thread of the application
 * object from App(); the last one runs on a worker thread.
 */
#include "MessagePump.h"
#include "CoreApp.h"

#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <time.h>

namespace {

using Clock = std::chrono::steady_clock;

// Counts only the calling thread's processor time, so load from other threads does not disturb the
// comparison.
std::chrono::nanoseconds ThreadCpuTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

TEST(MessagePump, PumpMessagesDeliversWhatIsAlreadyQueued) {
    QCoreApplication& app = App();
    int calls = 0;
    // A queued connection posts the call even within the same thread, so the counter stays 0 until
    // events are pumped.
    QMetaObject::invokeMethod(
        &app, [&] { ++calls; }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        &app, [&] { ++calls; }, Qt::QueuedConnection);
    EXPECT_EQ(calls, 0);
    PumpMessages();
    EXPECT_EQ(calls, 2);
    PumpMessages(); // nothing queued: returns
    EXPECT_EQ(calls, 2);
}

TEST(MessagePump, WaitRunsTimersAndQueuedCallsAndLastsAtLeastItsTime) {
    QCoreApplication& app = App();
    bool timerRan = false;
    bool queuedRan = false;
    // 30 ms lies well inside the 100 ms wait, so the timer must fire before the wait returns.
    QTimer::singleShot(30, &app, [&] { timerRan = true; });
    QMetaObject::invokeMethod(
        &app, [&] { queuedRan = true; }, Qt::QueuedConnection);
    const Clock::time_point start = Clock::now();
    WaitWithPump(100);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100));
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(queuedRan);
}

TEST(MessagePump, WaitOfNoTimeDeliversWhatIsQueuedOnce) {
    QCoreApplication& app = App();
    int calls = 0;
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(
            &app, [&] { ++calls; }, Qt::QueuedConnection);
    WaitWithPump(0);
    EXPECT_EQ(calls, 2);
}

// A busy wait would use about as much processor time as it waits.
TEST(MessagePump, WaitSleepsInsteadOfSpinning) {
    App();
    const Clock::time_point start = Clock::now();
    const std::chrono::nanoseconds cpuStart = ThreadCpuTime();
    WaitWithPump(200);
    const std::chrono::nanoseconds cpu = ThreadCpuTime() - cpuStart;
    // The wait may use less than a quarter of its duration: for 200 ms elapsed, under 50 ms of
    // processor time.
    EXPECT_LT(cpu * 4, Clock::now() - start) << cpu.count() << " ns of processor time";
}

TEST(MessagePump, WithoutAnEventLoopTheWaitOnlySleeps) {
    App();
    Clock::duration waited{};
    std::thread worker([&] {
        const Clock::time_point start = Clock::now();
        PumpMessages();
        WaitWithPump(50);
        waited = Clock::now() - start;
    });
    // The join comes before `waited` is read, so the worker's write to it is complete.
    worker.join();
    EXPECT_GE(waited, std::chrono::milliseconds(50));
}
