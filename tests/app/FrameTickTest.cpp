// The frame tick of a running station against a status section written here with the capture
// service's own writer functions: an unchanged slot is neither copied nor repainted, a new
// frame is, a change of flips shows the same frame again, and a published frame reaches the
// view without any frame tick.
#include "StatusStationFixture.h"

#include "../support/PaintCounter.h"
#include "CCDViews.h"
#include "DisplayCtrl.h"
#include "Globals.h"
#include "imaging/Imaging.h"

#include <QEvent>
#include <cstring>
#include <functional>

namespace {

class FrameTickTest : public StatusStationTest {
protected:
    void SetUp() override {
        StatusStationTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_NE(g_pCCDView1, nullptr);
    }
    // Fills slot 0: the left half with `left`, the right half with `right`; under the sequence
    // lock (a published frame) or behind its back.
    void Fill(unsigned char left, unsigned char right, bool publish) const {
        if (publish)
            BeginSlotWrite(*m_status, 0);
        unsigned char* slot = GetFrameSlot(0);
        for (int y = 0; y < kFrameHeight; ++y) {
            std::memset(slot + FramePixelOffset(0, 0, y), left, kFrameRowBytes / 2);
            std::memset(slot + FramePixelOffset(0, kFrameWidth / 2, y), right, kFrameRowBytes / 2);
        }
        if (publish)
            EndSlotWrite(*m_status, 0);
    }
    // The blue value CCD1's image shows at (x, 10).
    static int Shown(long x) {
        unsigned char pixel[6] = {};
        img::ReadLine(static_cast<img::Id>(g_pCCDView1->Imlux().m_lImage), x, 10, x + 1, 10, pixel,
                      sizeof(pixel));
        return pixel[0];
    }
    int CountPaints(const std::function<void()>& action) {
        CPaintCounter counter;
        QWidget* control = g_pCCDView1->DisplayControl();
        control->installEventFilter(&counter);
        for (QWidget* child : control->findChildren<QWidget*>())
            child->installEventFilter(&counter);
        action();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return counter.m_nPaints;
    }
};

TEST_F(FrameTickTest, OnlyANewFrameIsCopiedAndRepainted) {
    CTorvaneView* view = m_frame->MainView();
    Fill(40, 40, true);
    view->TransferFrames();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(); // the first picture's paints
    ASSERT_EQ(Shown(10), 40);

    // The slot's pixels change but no frame was published: nothing is copied or painted.
    const int quiet = CountPaints([&] {
        Fill(90, 90, false);
        for (int tick = 0; tick < 10; ++tick)
            view->TransferFrames();
    });
    EXPECT_EQ(quiet, 0);
    EXPECT_EQ(Shown(10), 40);

    const int shown = CountPaints([&] {
        Fill(120, 120, true);
        view->TransferFrames();
    });
    EXPECT_GE(shown, 1);
    EXPECT_EQ(Shown(10), 120);
}

TEST_F(FrameTickTest, AChangeOfFlipsShowsTheSameFrameAgainMirrored) {
    CTorvaneView* view = m_frame->MainView();
    Fill(30, 200, true);
    view->TransferFrames();
    ASSERT_EQ(Shown(10), 30);
    m_doc->Settings().m_bIsHrnFlip[0] = true;
    view->TransferFrames(); // no new frame, but other flips
    EXPECT_EQ(Shown(10), 200);
    m_doc->Settings().m_bIsHrnFlip[0] = false;
}

TEST_F(FrameTickTest, APublishedFrameReachesTheViewWithoutAFrameTick) {
    Fill(10, 10, true);
    m_frame->MainView()->TransferFrames();
    ASSERT_EQ(Shown(10), 10);
    // The waker's thread sees the publish and posts a transfer. Its thread may still be
    // starting, so the frame is published again until one arrives; no tick runs meanwhile.
    EXPECT_TRUE(ProcessEventsUntil([this] {
        if (Shown(10) == 170)
            return true;
        Fill(170, 170, true);
        return false;
    }));
}

// While frames arrive by the wake, the tick only looks after health and runs ten times slower.
TEST_F(FrameTickTest, TheTickSlowsWhileTheWakeThreadWatchesTheSection) {
    CTorvaneView* view = m_frame->MainView();
    ASSERT_TRUE(ProcessEventsUntil([view] { return view->FrameTickMs() == 100; }));
    view->OnTimer(CTorvaneView::kTimerFrames);
    EXPECT_EQ(view->Timers()->Interval(CTorvaneView::kTimerFrames), 100);
}

} // namespace
