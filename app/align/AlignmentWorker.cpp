/*
 * Runs the alignment estimates of several cameras on one thread, with a slot per camera as the
 * meeting point. SetTarget and OfferFrame put copies into a slot under m_mutex and wake Run, which
 * takes one frame at a time, estimates it with the lock released and emits the result. bBusy holds
 * a camera to one frame in the pipeline, and generation ties a result to the target it was
 * measured against.
 */
#include "AlignmentWorker.h"

#include <QMetaType>

CAlignmentWorker::CAlignmentWorker(int cameraCount, int intervalMs, QObject* parent)
    : QObject(parent), m_interval(intervalMs > 0 ? intervalMs : 0),
      m_cameras(size_t(cameraCount > 0 ? cameraCount : 0)),
      m_estimators(size_t(cameraCount > 0 ? cameraCount : 0)) {
    qRegisterMetaType<SAlignment>("SAlignment");
    // Started in the body, once all members exist, because Run uses the mutex and the vectors at
    // once.
    m_thread = std::thread([this] { Run(); });
}

CAlignmentWorker::~CAlignmentWorker() {
    {
        // Setting the flag under the mutex keeps Run from missing it between testing its wait
        // condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void CAlignmentWorker::SetTarget(int camera, const cv::Mat& target) {
    if (camera < 0 || camera >= int(m_cameras.size())) {
        return;
    }
    cv::Mat copy = target.clone();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SCamera& slot = m_cameras[size_t(camera)];
        slot.target = std::move(copy);
        slot.bHasTarget = !slot.target.empty();
        // Set for an empty target too, so that the estimator's old target is replaced before the
        // next frame is measured.
        slot.bTargetChanged = true;
        ++slot.generation;
    }
    m_wake.notify_all();
}

void CAlignmentWorker::ClearTargets() {
    for (int camera = 0; camera < int(m_cameras.size()); ++camera) {
        SetTarget(camera, cv::Mat());
    }
}

bool CAlignmentWorker::Takes(const SCamera& camera, Clock::time_point now) const {
    // A default lastTaken means no frame was taken yet, so the first is accepted at once. With 250
    // ms, a frame taken at 1000 ms blocks the next until 1250 ms, or longer if its estimate is
    // still running.
    return camera.bHasTarget && !camera.bBusy &&
           (camera.lastTaken == Clock::time_point{} || now - camera.lastTaken >= m_interval);
}

bool CAlignmentWorker::WantsFrame(int camera) {
    if (camera < 0 || camera >= int(m_cameras.size())) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return Takes(m_cameras[size_t(camera)], Clock::now());
}

bool CAlignmentWorker::OfferFrame(int camera, const cv::Mat& frame) {
    if (camera < 0 || camera >= int(m_cameras.size()) || frame.empty()) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SCamera& slot = m_cameras[size_t(camera)];
        if (!Takes(slot, now)) {
            return false;
        }
        // Marked in the same locked section as the check, so two callers cannot both pass Takes.
        // Until the copy arrives the slot's frame stays empty and Run ignores it.
        slot.bBusy = true;
        slot.lastTaken = now;
    }
    // The copy is made outside the lock; only this thread's offer has marked the camera busy.
    cv::Mat copy = frame.clone();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_cameras[size_t(camera)].frame = std::move(copy);
    }
    m_wake.notify_all();
    return true;
}

void CAlignmentWorker::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        int camera = -1;
        m_wake.wait(lock, [&] {
            if (m_bStop) {
                return true;
            }
            for (size_t i = 0; i < m_cameras.size(); ++i) {
                if (!m_cameras[i].frame.empty()) {
                    camera = int(i);
                    return true;
                }
            }
            return false;
        });
        // Stopping goes before waiting frames; those are dropped.
        if (m_bStop) {
            return;
        }
        SCamera& slot = m_cameras[size_t(camera)];
        cv::Mat frame = std::move(slot.frame);
        // The wait condition picks cameras by a non-empty frame, so a frame left here would be
        // estimated again.
        slot.frame = cv::Mat();
        cv::Mat target;
        const bool bNewTarget = slot.bTargetChanged;
        if (bNewTarget) {
            // This shares the pixels instead of copying them, which works because SetTarget
            // replaces slot.target with a new picture and does not write into the old one.
            target = slot.target;
            slot.bTargetChanged = false;
        }
        const unsigned generation = slot.generation;
        lock.unlock();

        CAlignmentEstimator& estimator = m_estimators[size_t(camera)];
        if (bNewTarget) {
            estimator.SetTarget(target);
        }
        const SAlignment estimate = estimator.Estimate(frame);

        lock.lock();
        // The camera is free again before anyone hears of the result, so a receiver may offer
        // the next frame at once.
        m_cameras[size_t(camera)].bBusy = false;
        const bool bCurrent = m_cameras[size_t(camera)].generation == generation;
        if (bCurrent) {
            // Emitted without the lock, since a directly connected receiver that calls OfferFrame
            // would otherwise block on the mutex this thread holds.
            lock.unlock();
            emit Estimated(camera, estimate);
            lock.lock();
        }
    }
}
