#pragma once
// Estimates the alignment of each camera's live frames against its locked target on a thread
// of its own, so the GUI thread only hands over copies and receives results.
//
// Thread rules: the public functions may be called from any thread (the station calls them on
// the GUI thread); they copy the pictures and return at once. Estimated() is emitted from the
// worker thread: with the default connection a receiver living on the GUI thread gets it
// queued there. Destroying the worker waits for an estimate in progress to end.
#include "Alignment.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class CAlignmentWorker : public QObject {
    Q_OBJECT
public:
    // Cameras are numbered 0 .. cameraCount - 1; a camera takes a frame at most every
    // intervalMs (250: four estimates a second).
    explicit CAlignmentWorker(int cameraCount, int intervalMs = 250, QObject* parent = nullptr);
    ~CAlignmentWorker() override;

    // The locked target of a camera (copied); an empty picture clears it. A target that cannot
    // be used (uniform, wrong type) gives estimates without numbers. An estimate under way
    // while the target changes is dropped; a frame still waiting is measured against the new
    // target.
    void SetTarget(int camera, const cv::Mat& target);
    void ClearTargets();

    // Offers the camera's newest frame. It is copied and estimated only when the camera has a
    // target, its previous frame is done and intervalMs have passed since it last took one;
    // returns whether it was taken. A camera number out of range is refused.
    bool OfferFrame(int camera, const cv::Mat& frame);
    // Whether OfferFrame would take a frame of the camera now, so a caller can skip making one.
    bool WantsFrame(int camera);

signals:
    void Estimated(int camera, SAlignment estimate);

private:
    using Clock = std::chrono::steady_clock;
    struct SCamera {
        cv::Mat target; // newest target, until the worker takes it
        bool bTargetChanged = false;
        bool bHasTarget = false;
        unsigned generation = 0; // counts target changes
        cv::Mat frame;           // frame waiting for the worker
        bool bBusy = false;      // a frame is waiting or being estimated
        Clock::time_point lastTaken{};
    };

    void Run();
    // OfferFrame's rule; under m_mutex.
    bool Takes(const SCamera& camera, Clock::time_point now) const;

    const std::chrono::milliseconds m_interval;
    std::mutex m_mutex; // guards m_cameras and m_bStop
    std::condition_variable m_wake;
    bool m_bStop = false;
    std::vector<SCamera> m_cameras;
    std::vector<CAlignmentEstimator> m_estimators; // worker thread only
    std::thread m_thread;
};
