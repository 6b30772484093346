#pragma once
// Wakes the GUI thread when the capture service has published a frame, so a new frame reaches
// the screen at once instead of at the next frame tick. A thread of its own sleeps on the
// status section's wake word and posts `onFrame` to the receiver's thread; at most one post is
// pending at a time, so a busy GUI thread is never flooded. Without a status section the
// thread looks for one five times a second and posts nothing (the frame tick still runs).
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class QObject;

class CFrameWaker {
public:
    // `receiver` must outlive the waker (make the waker a member of it).
    CFrameWaker(QObject* receiver, std::function<void()> onFrame);
    // Stops the thread and waits for it (at most one wait of 50 ms).
    ~CFrameWaker();
    CFrameWaker(const CFrameWaker&) = delete;
    CFrameWaker& operator=(const CFrameWaker&) = delete;

    // Posts made so far (tests).
    unsigned long Posts() const { return m_nPosts.load(); }
    // True while the thread sleeps on a mapped status section, i.e. published frames are
    // posted as they come and the frame tick only needs to look after health.
    bool IsWatching() const { return m_bWatching.load(); }

private:
    void Run();
    void Post();

    QObject* m_pReceiver;
    std::function<void()> m_onFrame;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bPending{false};
    std::atomic<unsigned long> m_nPosts{0};
    std::atomic<bool> m_bWatching{false};
    std::mutex m_lock; // for the sleep while there is no section
    std::condition_variable m_stopped;
    std::thread m_thread; // last: starts once everything above exists
};
