/*
 * Runs the alignment worker with simulated pictures and checks which frames it takes, what it
 * estimates and on which threads. A test sets a target per camera, offers frames, and then pumps
 * the GUI thread's events until the results have arrived. Results are delivered through a queued
 * signal, so nothing shows up in the rig unless WaitFor or another event loop runs.
 */
#include "AlignmentWorker.h"

#include "AlignApp.h"
#include "SimulatedScene.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <future>
#include <vector>

namespace {

struct SResult {
    int camera;
    SAlignment estimate;
    bool bOnGuiThread;
};

// Collects the worker's results on the GUI thread (queued), noting where they were emitted.
class CWorkerRig {
public:
    explicit CWorkerRig(int intervalMs) : m_worker(2, intervalMs) {
        App();
        // A direct connection runs in the emitting thread, so this records where the signal was
        // raised. It is made before the queued one, so its entry exists by the time the matching
        // result is delivered.
        QObject::connect(
            &m_worker, &CAlignmentWorker::Estimated, &m_worker,
            [this](int, SAlignment) {
                m_emittedOnGui.push_back(QThread::currentThread() == App().thread());
            },
            Qt::DirectConnection);
        // The receiver lives on the GUI thread, so an emission from another thread is queued and
        // handled when that thread processes its events.
        QObject::connect(
            &m_worker, &CAlignmentWorker::Estimated, &m_receiver,
            [this](int camera, SAlignment estimate) {
                m_results.push_back({camera, estimate, QThread::currentThread() == App().thread()});
            });
    }
    // Runs the GUI thread's events until `count` results arrived (or a generous limit passed,
    // which the caller's expectations then report).
    void WaitFor(size_t count) {
        QElapsedTimer clock;
        clock.start();
        // The count is the total since the rig was made, not the number of new results: WaitFor(2)
        // after WaitFor(1) waits for one more.
        while (m_results.size() < count && clock.elapsed() < 20000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    }
    CAlignmentWorker m_worker;
    QObject m_receiver;
    std::vector<SResult> m_results;
    std::vector<bool> m_emittedOnGui;
};

// Moves the content right by dx and down by dy. The strip uncovered at the border repeats the edge
// pixels, so no black bar appears that could act as a feature of its own.
cv::Mat Shifted(const cv::Mat& picture, double dx, double dy) {
    cv::Mat motion = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
    cv::Mat moved;
    cv::warpAffine(picture, moved, motion, picture.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    return moved;
}

TEST(AlignmentWorker, EstimatesEachCameraOffTheGuiThreadAndDeliversOnIt) {
    // With an interval of 0, a refusal can't come from the time since the last frame.
    CWorkerRig rig(0);
    const cv::Mat head = CSimulatedScene(ESceneKind::kHeadTop, 2).Render(0);
    const cv::Mat thread = CSimulatedScene(ESceneKind::kThreadSide, 2).Render(0);
    rig.m_worker.SetTarget(0, head);
    rig.m_worker.SetTarget(1, thread);
    cv::Mat live0 = Shifted(head, 3.0, -1.5);
    ASSERT_TRUE(rig.m_worker.OfferFrame(0, live0));
    ASSERT_TRUE(rig.m_worker.OfferFrame(1, Shifted(thread, -4.0, 2.0)));
    live0.setTo(cv::Scalar::all(0)); // the worker estimates its own copy
    rig.WaitFor(2);
    ASSERT_EQ(rig.m_results.size(), 2u);
    for (const SResult& result : rig.m_results) {
        EXPECT_TRUE(result.bOnGuiThread);
        ASSERT_TRUE(result.estimate.bValid) << result.camera;
        EXPECT_NEAR(result.estimate.dx, result.camera == 0 ? 3.0 : -4.0, 0.3);
        EXPECT_NEAR(result.estimate.dy, result.camera == 0 ? -1.5 : 2.0, 0.3);
    }
    // The order of the two cameras isn't fixed; both must have answered.
    EXPECT_NE(rig.m_results[0].camera, rig.m_results[1].camera);
    ASSERT_EQ(rig.m_emittedOnGui.size(), 2u);
    EXPECT_FALSE(rig.m_emittedOnGui[0]);
    EXPECT_FALSE(rig.m_emittedOnGui[1]);
}

TEST(AlignmentWorker, CameraTakesNoNewFrameWhileItsLastWaitsAndNoneWithoutTarget) {
    CWorkerRig rig(0);
    const cv::Mat head = CSimulatedScene(ESceneKind::kHeadTop, 2).Render(0);
    EXPECT_FALSE(rig.m_worker.OfferFrame(0, head)); // no target yet
    rig.m_worker.SetTarget(0, head);
    rig.m_worker.SetTarget(1, head);
    EXPECT_FALSE(rig.m_worker.OfferFrame(2, head)); // no such camera
    EXPECT_FALSE(rig.m_worker.OfferFrame(-1, head));
    EXPECT_FALSE(rig.m_worker.OfferFrame(0, cv::Mat()));

    // Hold the worker inside its first result, so what is offered meanwhile has to wait.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> bHeld{false};
    // The direct connection blocks the worker's own thread inside the emit. The exchange lets just
    // the first result of camera 1 wait there. The rig's connections were made earlier, so that
    // result is already queued for the GUI thread.
    QObject::connect(
        &rig.m_worker, &CAlignmentWorker::Estimated, &rig.m_worker,
        [&, released](int camera, SAlignment) {
            if (camera == 1 && !bHeld.exchange(true)) {
                released.wait();
            }
        },
        Qt::DirectConnection);
    ASSERT_TRUE(rig.m_worker.OfferFrame(1, head));
    QElapsedTimer clock;
    clock.start();
    while (!bHeld && clock.elapsed() < 20000) {
        QThread::msleep(2);
    }
    // A failed expectation doesn't leave the test, so the release below is still reached.
    EXPECT_TRUE(bHeld);
    EXPECT_TRUE(rig.m_worker.OfferFrame(0, head));
    EXPECT_FALSE(rig.m_worker.OfferFrame(0, head)); // camera 0's frame still waits
    EXPECT_TRUE(rig.m_worker.OfferFrame(1, head));  // camera 1's is done: it takes the next
    release.set_value();
    // Three frames were taken: the held one of camera 1, the waiting one of camera 0 and the
    // second of camera 1. The refused one leaves no result.
    rig.WaitFor(3);
    EXPECT_EQ(rig.m_results.size(), 3u);
}

TEST(AlignmentWorker, RefusesFramesWithinTheIntervalOfTheLastTaken) {
    CWorkerRig rig(60000);
    const cv::Mat head = CSimulatedScene(ESceneKind::kHeadTop, 2).Render(0);
    rig.m_worker.SetTarget(0, head);
    rig.m_worker.SetTarget(1, head);
    ASSERT_TRUE(rig.m_worker.OfferFrame(0, head));
    // Once the result is in, no frame of camera 0 is waiting, so the refusal below can come from
    // the interval alone.
    rig.WaitFor(1);
    ASSERT_EQ(rig.m_results.size(), 1u);
    EXPECT_FALSE(rig.m_worker.OfferFrame(0, head)); // a minute has not passed
    EXPECT_TRUE(rig.m_worker.OfferFrame(1, head));  // each camera keeps its own interval
    rig.WaitFor(2);
    EXPECT_EQ(rig.m_results.size(), 2u);
}

TEST(AlignmentWorker, UnusableTargetGivesNoEstimateAndClearedTargetTakesNoFrames) {
    CWorkerRig rig(0);
    const cv::Mat head = CSimulatedScene(ESceneKind::kHeadTop, 2).Render(0);
    // An even grey picture has nothing to align to. The frame is still taken and answered with an
    // invalid estimate, so a caller gets a result in this case too.
    rig.m_worker.SetTarget(0, cv::Mat(head.size(), CV_8UC3, cv::Scalar::all(128)));
    ASSERT_TRUE(rig.m_worker.OfferFrame(0, head));
    rig.WaitFor(1);
    ASSERT_EQ(rig.m_results.size(), 1u);
    EXPECT_FALSE(rig.m_results[0].estimate.bValid);
    // A good target replaces it for the next frame.
    rig.m_worker.SetTarget(0, head);
    ASSERT_TRUE(rig.m_worker.OfferFrame(0, Shifted(head, 2.0, 0)));
    rig.WaitFor(2);
    ASSERT_EQ(rig.m_results.size(), 2u);
    EXPECT_TRUE(rig.m_results[1].estimate.bValid);
    // Puts the worker back where it was before SetTarget: offers are refused.
    rig.m_worker.ClearTargets();
    EXPECT_FALSE(rig.m_worker.OfferFrame(0, head));
}

} // namespace
