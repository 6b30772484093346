// Alignment figures in a running station: the lock takes each shown camera's frame as its
// target, a later frame of the part moved by a known amount shows the figures in CCD1's badge
// (in the operator's axes after the flips), and the end of the lock takes the badges away.
#include "StatusStationFixture.h"

#include "AlignmentBadge.h"
#include "AlignmentFeed.h"
#include "CCDViews.h"
#include "CommandIds.h"
#include "Globals.h"
#include "NoticeDlg.h"
#include "StationTargets.h"
#include "TargetWnd.h"

#include <opencv2/imgproc.hpp>

namespace {

class AlignmentFeedTest : public StatusStationTest {
protected:
    void SetUp() override {
        StatusStationTest::SetUp();
        if (HasFatalFailure())
            return;
        // A textured part: smoothed noise, the same for every run.
        cv::RNG rng(7);
        cv::Mat noise(kFrameHeight, kFrameWidth, CV_8UC3);
        rng.fill(noise, cv::RNG::UNIFORM, 0, 255);
        cv::GaussianBlur(noise, m_part, cv::Size(0, 0), 3.0);
        cv::normalize(m_part, m_part, 0, 255, cv::NORM_MINMAX);
    }
    // Publishes the part moved right by dx pixels into both slots and runs a transfer.
    void Publish(double dx) {
        const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, 0);
        cv::Mat moved;
        cv::warpAffine(m_part, moved, shift, m_part.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
        for (int slot = 0; slot < 2; ++slot) {
            BeginSlotWrite(*m_status, slot);
            std::memcpy(GetFrameSlot(slot), moved.data, kFrameSlotBytes);
            EndSlotWrite(*m_status, slot);
        }
        m_frame->MainView()->TransferFrames();
    }
    CAlignmentBadge* Badge() const { return m_frame->MainView()->Alignment()->Badge(0); }

    cv::Mat m_part;
};

TEST_F(AlignmentFeedTest, LockedTargetsShowHowFarThePartIsAsTheOperatorSeesIt) {
    struct Case {
        bool flip;
        const char* figures;
    };
    for (const Case& c : {Case{false, "Δx +6.0 px"}, Case{true, "Δx −6.0 px"}}) {
        SCOPED_TRACE(c.flip);
        m_doc->Settings().m_bIsHrnFlip[0] = c.flip;
        Publish(0);
        m_doc->Targets().m_bTargetsShown = true; // the lock
        m_frame->MainView()->TransferFrames();
        ASSERT_NE(Badge(), nullptr);
        EXPECT_EQ(Badge()->State(), CAlignmentBadge::EState::kNone);

        Publish(6.0);
        EXPECT_TRUE(ProcessEventsUntil([&] {
            if (Badge()->State() == CAlignmentBadge::EState::kNone)
                Publish(6.0); // the estimator takes a few frames a second
            return Badge()->State() != CAlignmentBadge::EState::kNone;
        }));
        EXPECT_EQ(Badge()->State(), CAlignmentBadge::EState::kOutside); // 6 px > 2 px
        EXPECT_TRUE(Badge()->text().contains(QString::fromUtf8(c.figures)))
            << Badge()->text().toStdString();

        m_doc->Targets().m_bTargetsShown = false; // the clear
        m_frame->MainView()->TransferFrames();
        EXPECT_EQ(Badge(), nullptr);
    }
    m_doc->Settings().m_bIsHrnFlip[0] = false;
}

} // namespace

namespace {

// The figures follow what is shown: "Hide Target" hides its view's figures and "Show Target"
// brings them back; with every target hidden the next double-click takes a new lock (new
// pictures, figures against them) instead of clearing a lock that nothing on screen shows.
TEST_F(AlignmentFeedTest, FiguresFollowTheShownTargetsAndADoubleClickOverHiddenOnesLocksAnew) {
    m_frame->MainView()->Timers()->KillTimer(CTorvaneView::kTimerStartUp);
    m_frame->MainView()->DeferredStartUp();
    CStationTargets& targets = m_doc->Targets();
    CCDView1* view1 = m_frame->m_pView1;
    auto doubleClick = [&](double dx) {
        view1->StartToggleTargets();
        ASSERT_TRUE(ProcessEventsUntil([&] { return !view1->IsToggleRunning(); }));
        Publish(dx);
    };
    auto figuresBecome = [&](CAlignmentBadge::EState state, double dx) {
        return ProcessEventsUntil([&] {
            if (Badge()->State() != state)
                Publish(dx); // the estimator takes a few frames a second
            return Badge()->State() == state;
        });
    };
    auto badgeShown = [&](int slot) {
        CAlignmentBadge* badge = m_frame->MainView()->Alignment()->Badge(slot);
        return badge && badge->isVisible();
    };
    Publish(0);
    doubleClick(0);
    ASSERT_TRUE(targets.m_bTargetsShown);
    ASSERT_TRUE(targets.m_pTarget1->IsShowingPicture());
    EXPECT_TRUE(badgeShown(0));
    EXPECT_TRUE(badgeShown(1));
    // The part moves 6 pixels away from its target.
    Publish(6.0);
    EXPECT_TRUE(figuresBecome(CAlignmentBadge::EState::kOutside, 6.0));

    m_doc->SetActiveView(view1);
    m_doc->OnCommand(ID_HIDE_TARGET);
    Publish(6.0);
    EXPECT_FALSE(badgeShown(0));
    EXPECT_TRUE(badgeShown(1));
    m_doc->OnCommand(ID_SHOW_TARGET);
    Publish(6.0);
    EXPECT_TRUE(badgeShown(0));

    // Both hidden: nothing shows the lock. The double-click locks again and says so.
    m_doc->OnCommand(ID_HIDE_TARGET);
    m_doc->SetActiveView(m_frame->m_pView2);
    m_doc->OnCommand(ID_HIDE_TARGET);
    Publish(6.0);
    EXPECT_FALSE(badgeShown(0) || badgeShown(1));
    const int locks = targets.m_nLocks;
    std::filesystem::remove(targets.m_strTempFolder + "CCD1.BMP");
    doubleClick(6.0);
    EXPECT_TRUE(targets.m_bTargetsShown);
    EXPECT_EQ(targets.m_nLocks, locks + 1);
    EXPECT_TRUE(std::filesystem::exists(targets.m_strTempFolder + "CCD1.BMP"));
    EXPECT_EQ(targets.m_pNoticeDlg->Text(), "Lock Target");
    EXPECT_TRUE(targets.m_pTarget1->IsShowingPicture());
    EXPECT_TRUE(badgeShown(0));
    // Measured against the new lock's picture: the part is where it was locked.
    EXPECT_TRUE(figuresBecome(CAlignmentBadge::EState::kWithin, 6.0))
        << Badge()->text().toStdString();

    // With a target on the screen the double-click clears, as before.
    doubleClick(6.0);
    EXPECT_FALSE(targets.m_bTargetsShown);
    EXPECT_FALSE(targets.m_pTarget1->isVisible());
    EXPECT_EQ(Badge(), nullptr);
}

} // namespace
