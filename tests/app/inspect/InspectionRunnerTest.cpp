/*
 * Drives a CInspectionRunner with faked frames and a scripted engine and checks the parts it
 * reports: their frames, items, verdicts, errors and time-outs. Each test builds an SHarness,
 * whose Trigger hands two checked items and a part header to the runner; frames then come from
 * CFakeFrames, the verdicts from the script, and PartDone adds the finished part to `parts`. Parts
 * are collected while WaitForParts runs the event loop, so a test calls it before looking at
 * `parts`. The script and the frame source stay within the test's reach, so it can hold the engine
 * or withhold frames.
 */
#include "InspectionRunner.h"
#include "InspectItems.h"
#include "InspectTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <vector>

namespace {

// Frames numbered from the mark: frame n + 1 of each slot, part number n + 1.
class CFakeFrames : public CPartFrameSource {
public:
    SFrameMark Mark() override {
        SFrameMark mark;
        // Steps of two: the first mark gives 2 and the second 4, which Take halves to frames 1 and
        // 2, so a part's frame number tells which trigger it belongs to.
        mark.nFirstSequence[0] = mark.nFirstSequence[1] = 2 * (++m_nMarks);
        return mark;
    }
    bool Take(const SFrameMark& mark, std::int64_t, SPartFrames& frames) override {
        if (m_bNoFrames)
            return false;
        for (int slot = 0; slot < 2; ++slot) {
            // The first channel holds the slot number, by which the engine checks that slot 0
            // arrives as the head frame and slot 1 as the side frame.
            frames.frame[slot] = cv::Mat(480, 640, CV_8UC3, cv::Scalar(slot));
            frames.nFrame[slot] = static_cast<std::int64_t>(mark.nFirstSequence[slot] / 2);
            frames.nPartNumber[slot] = frames.nFrame[slot] + 100;
        }
        return true;
    }
    std::atomic<bool> m_bNoFrames{false};
    int m_nMarks = 0;
};

// An engine that judges item 1 (CCD1) and item 11 (CCD3) from a script, and can be held.
struct SScript {
    std::vector<double> headDiameters; // per call; > 5.0 is too large, < 0 throws
    std::promise<void> release;
    std::shared_future<void> released;
    // Atomic because a held engine blocks in a thread of its own while the test's thread goes on
    // and changes this flag.
    std::atomic<bool> hold{false};
    std::atomic<int> calls{0};
};

// The engine keeps only the pointer, so the script must outlive the runner that holds the engine.
CInspectionRunner::Engine ScriptedEngine(SScript* script) {
    return [script](const SInspectionInput& input) {
        const int call = script->calls++;
        if (script->hold)
            script->released.wait();
        SInspectionResult result;
        result.bPartPresent = true;
        result.dElapsedMs = 4.5;
        EXPECT_EQ(input.headFrame.at<cv::Vec3b>(0, 0)[0], 0);
        EXPECT_EQ(input.sideFrame.at<cv::Vec3b>(0, 0)[0], 1);
        // at() throws if the engine is called more often than the script has values, so an
        // unexpected call cannot pass as a measured part.
        const double d = script->headDiameters.at(static_cast<std::size_t>(call));
        if (d < 0)
            throw std::runtime_error("engine broke");
        SItemResult& head = result.items[ItemIndex(EInspectItem::kHeadDiameter)];
        head.bHasValue = true;
        head.dValue = d;
        head.eVerdict = d > 5.0 ? EVerdict::kTooLarge : EVerdict::kPass;
        SItemResult& length = result.items[ItemIndex(EInspectItem::kLengthUnderHead)];
        length.eVerdict = EVerdict::kError;
        length.strReason = "tail cut off";
        // CCD1 follows the head diameter and CCD3 fails with its length, so no scripted part
        // passes as a whole.
        result.cameraPass = {d <= 5.0, true, false};
        result.bPass = false;
        return result;
    };
}

// Gives CCD1 and CCD3 one item each and CCD2 none, so that the tests also see how a camera without
// checked items is reported.
SInspectionInput TwoItems() {
    SInspectionInput input;
    input.items[ItemIndex(EInspectItem::kHeadDiameter)] = {true, 4.0, 5.0, 0.0, 0.02};
    input.items[ItemIndex(EInspectItem::kLengthUnderHead)] = {true, 9.0, 11.0, 0.0, 0.02};
    return input;
}

// The member order matters: members are destroyed last to first, so the runner goes before the
// script its engine points into.
struct SHarness {
    SScript script;
    CFakeFrames* frames = nullptr;
    std::unique_ptr<CInspectionRunner> runner;
    std::vector<SInspectedPart> parts;

    explicit SHarness(std::vector<double> diameters) {
        App();
        script.headDiameters = std::move(diameters);
        script.released = script.release.get_future().share();
        auto source = std::make_unique<CFakeFrames>();
        // Taken before the move, since the source then belongs to the runner; the pointer is good
        // only while the runner lives.
        frames = source.get();
        runner = std::make_unique<CInspectionRunner>(std::move(source), ScriptedEngine(&script));
        QObject::connect(runner.get(), &CInspectionRunner::PartDone,
                         [this](const SInspectedPart& part, const SInspectionResult&) {
                             parts.push_back(part);
                         });
    }
    ~SHarness() {
        // Lets an engine that still waits return before the runner is destroyed.
        if (script.hold)
            script.release.set_value();
    }
    bool Trigger(const char* source = "manual") {
        SInspectedPart part;
        part.strTrigger = source;
        part.strProduct = "616405_001";
        return runner->Trigger(TwoItems(), part);
    }
    // Runs the event loop until `count` parts came or `ms` passed.
    void WaitForParts(std::size_t count, int ms = 2000) {
        QElapsedTimer timer;
        timer.start();
        // Running out of time is not reported, so callers check the count themselves. Asking for
        // one part more than is due, with a short `ms`, shows that none follows.
        while (parts.size() < count && timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }
};

} // namespace

TEST(InspectionRunnerTest, PartsCarryTheirFramesItemsAndVerdicts) {
    SHarness h({4.5, 5.2});
    ASSERT_TRUE(h.Trigger());
    h.WaitForParts(1);
    ASSERT_TRUE(h.Trigger());
    h.WaitForParts(2);
    ASSERT_EQ(h.parts.size(), 2u);

    const SInspectedPart& good = h.parts[0];
    EXPECT_EQ(good.strTrigger, "manual");
    EXPECT_EQ(good.strProduct, "616405_001");
    EXPECT_EQ(good.nFrame[0], 1);
    EXPECT_EQ(good.nPartNumber[1], 101);
    EXPECT_TRUE(good.bPartPresent);
    EXPECT_FALSE(good.bTimedOut);
    EXPECT_DOUBLE_EQ(good.dInspectMs, 4.5);
    EXPECT_TRUE(good.bCameraInspected[0]);
    EXPECT_FALSE(good.bCameraInspected[1]); // no checked item of CCD2
    EXPECT_TRUE(good.bCameraInspected[2]);
    EXPECT_TRUE(good.bCameraOk[0]);
    EXPECT_FALSE(good.bCameraOk[2]);
    EXPECT_FALSE(good.bPartOk);
    ASSERT_EQ(good.items.size(), 2u); // the checked items only, in table order
    EXPECT_EQ(good.items[0].nItemId, 1);
    EXPECT_EQ(good.items[0].strName, "头径尺寸");
    EXPECT_EQ(good.items[0].eVerdict, EItemVerdict::kPass);
    EXPECT_TRUE(good.items[0].bHasMin && good.items[0].bHasMax);
    EXPECT_DOUBLE_EQ(good.items[0].dMax, 5.0);
    EXPECT_EQ(good.items[1].nItemId, 11);
    EXPECT_EQ(good.items[1].nCamera, 2);
    EXPECT_EQ(good.items[1].eVerdict, EItemVerdict::kError);
    EXPECT_EQ(good.items[1].strReason, "tail cut off");

    const SInspectedPart& bad = h.parts[1];
    EXPECT_EQ(bad.nFrame[0], 2); // the frame after its own trigger, not the first part's
    EXPECT_EQ(bad.items[0].eVerdict, EItemVerdict::kTooLarge);
    EXPECT_DOUBLE_EQ(bad.items[0].dValue, 5.2);
    EXPECT_FALSE(bad.bCameraOk[0]);
}

// An engine that throws does not end the station: that part's checked items are errors saying
// why, and the next part is judged as usual.
TEST(InspectionRunnerTest, AnEngineThatThrowsGivesErrorVerdictsAndTheStationGoesOn) {
    // The negative diameter makes the first call throw; the part must still count as present and
    // not as timed out, with both checked items reported.
    SHarness h({-1.0, 4.5});
    ASSERT_TRUE(h.Trigger());
    h.WaitForParts(1);
    ASSERT_TRUE(h.Trigger());
    h.WaitForParts(2);
    ASSERT_EQ(h.parts.size(), 2u);
    const SInspectedPart& failed = h.parts[0];
    EXPECT_TRUE(failed.bPartPresent);
    EXPECT_FALSE(failed.bTimedOut);
    EXPECT_FALSE(failed.bPartOk);
    ASSERT_EQ(failed.items.size(), 2u);
    for (const auto& item : failed.items) {
        EXPECT_EQ(item.eVerdict, EItemVerdict::kError);
        EXPECT_EQ(item.strReason, "inspection failed: engine broke");
    }
    EXPECT_EQ(h.parts[1].items[0].eVerdict, EItemVerdict::kPass);
}

// The engine is held beyond the 60 ms time-out, so the part is reported without items while the
// engine call is still going on. The runner stays busy until that call returns.
TEST(InspectionRunnerTest, AHeldEngineTimesOutAndItsLateResultIsDropped) {
    SHarness h({4.5, 4.5});
    h.script.hold = true;
    h.runner->SetTimeoutMs(60);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(h.Trigger());
    h.WaitForParts(1);
    ASSERT_EQ(h.parts.size(), 1u);
    // A little under 60, since a timer may fire slightly early.
    EXPECT_GE(timer.elapsed(), 55);
    const SInspectedPart& part = h.parts[0];
    EXPECT_TRUE(part.bTimedOut);
    EXPECT_FALSE(part.bPartOk);
    EXPECT_FALSE(part.bCameraOk[0]);
    EXPECT_TRUE(part.bCameraOk[1]); // not inspected, so not failed
    EXPECT_FALSE(part.bCameraOk[2]);
    EXPECT_TRUE(part.items.empty());

    // Still running: a trigger now is refused and counted, not queued.
    EXPECT_TRUE(h.runner->IsBusy());
    EXPECT_FALSE(h.Trigger("every:100"));
    EXPECT_EQ(h.runner->OverlappedTriggers(), 1);

    // Cleared before the release: the harness's destructor would otherwise set the promise a
    // second time, which throws.
    h.script.hold = false;
    h.script.release.set_value();
    // Runs the full 200 ms when no second part comes, time enough for the late result to arrive
    // and the runner to become idle.
    h.WaitForParts(2, 200);
    EXPECT_EQ(h.parts.size(), 1u); // the late result is not a second part
    EXPECT_FALSE(h.runner->IsBusy());
    ASSERT_TRUE(h.Trigger());
    h.WaitForParts(2);
    ASSERT_EQ(h.parts.size(), 2u);
    EXPECT_FALSE(h.parts[1].bTimedOut);
    EXPECT_EQ(h.frames->m_nMarks, 2); // the refused trigger marked no frames
}

// Take fails on each call, so the engine is not reached and its script can stay empty.
TEST(InspectionRunnerTest, NoFramesWithinTheTimeOutIsATimeOut) {
    SHarness h({});
    h.frames->m_bNoFrames = true;
    h.runner->SetTimeoutMs(30);
    ASSERT_TRUE(h.Trigger());
    h.WaitForParts(1);
    ASSERT_EQ(h.parts.size(), 1u);
    EXPECT_TRUE(h.parts[0].bTimedOut);
    EXPECT_EQ(h.script.calls, 0);
    // Goes on past the time-out to show that it is reported once only.
    h.WaitForParts(2, 100);
    EXPECT_EQ(h.parts.size(), 1u);
    EXPECT_FALSE(h.runner->IsBusy());
}
