/*
 * Runs a thread that maps the capture status section, sleeps on its wake word and queues a
 * callback on the receiver's thread when the word changes. The destructor ends the thread through
 * the stop flag. The pending flag, shared by both threads, merges wakes that arrive before the
 * callback has run.
 */
#include "FrameWaker.h"

#include "CaptureStatus.h"

#include <QMetaObject>
#include <QObject>
#include <chrono>

namespace {

constexpr std::int64_t kWaitNs = 50000000; // bounds the wait for the destructor
constexpr auto kLookAgain = std::chrono::milliseconds(200);

} // namespace

CFrameWaker::CFrameWaker(QObject* receiver, std::function<void()> onFrame)
    : m_pReceiver(receiver), m_onFrame(std::move(onFrame)), m_thread([this] { Run(); }) {}

CFrameWaker::~CFrameWaker() {
    {
        // Set under the lock, so the thread cannot miss the notification between testing the flag
        // and falling asleep.
        std::lock_guard<std::mutex> guard(m_lock);
        m_bStop = true;
    }
    m_stopped.notify_all();
    m_thread.join();
}

void CFrameWaker::Post() {
    if (m_bPending.exchange(true))
        return; // the last post has not run yet; it will show this frame too
    ++m_nPosts;
    QMetaObject::invokeMethod(
        m_pReceiver,
        [this] {
            m_bPending = false; // before the work: a frame arriving during it posts again
            m_onFrame();
        },
        Qt::QueuedConnection);
}

void CFrameWaker::Run() {
    CCaptureStatusReader reader;
    std::uint32_t seen = 0;
    bool mapped = false;
    while (!m_bStop) {
        if (!mapped) {
            mapped = reader.Map();
            if (!mapped) {
                std::unique_lock<std::mutex> guard(m_lock);
                m_stopped.wait_for(guard, kLookAgain, [this] { return m_bStop.load(); });
                continue;
            }
            // The current word counts as already seen, so frames published before the mapping
            // cause no post.
            seen = reader.Get()->header.nWake.load(std::memory_order_acquire);
            m_bWatching = true;
        }
        const std::uint32_t now = WaitForFrame(*reader.Get(), seen, kWaitNs);
        if (now != seen && !m_bStop) {
            seen = now;
            Post();
        }
    }
    m_bWatching = false;
}
