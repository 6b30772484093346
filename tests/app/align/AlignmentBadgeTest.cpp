/*
 * Checks the badge that shows an alignment estimate over a view: its text, its colour state and
 * its place. The state comes from the last estimate and the current tolerance together, so a
 * change to either can turn it. App() must run before the first widget is made, as Qt widgets need
 * an application object.
 */
#include "AlignmentBadge.h"

#include "AlignApp.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

SAlignment Seen(double dx, double dy, double angleDeg) {
    SAlignment estimate;
    estimate.bValid = true;
    estimate.dx = dx;
    estimate.dy = dy;
    estimate.angleDeg = angleDeg;
    estimate.confidence = 0.95;
    return estimate;
}

// The sign is chosen after rounding to one decimal: -12.06 becomes −12.1, but -0.04 rounds to zero
// and carries no sign. The minus is the typographic character, not the ASCII hyphen.
TEST(AlignmentBadge, FiguresCarryOneDecimalWithSignAndUnits) {
    App();
    const struct {
        SAlignment seen;
        const char* text;
    } cases[] = {
        {Seen(3.21, -1.0, 0.84), "Δx +3.2 px  Δy −1.0 px  ∠ +0.8°"},
        {Seen(-12.06, 40.0, -20.0), "Δx −12.1 px  Δy +40.0 px  ∠ −20.0°"},
        {Seen(0.04, -0.04, -0.01), "Δx 0.0 px  Δy 0.0 px  ∠ 0.0°"},
        {SAlignment{}, "—"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CAlignmentBadge::FiguresText(c.seen).toStdString(), c.text);
    }
}

TEST(AlignmentBadge, GreenWithinToleranceRedOutsideNeutralWithoutEstimate) {
    App();
    QWidget view;
    view.resize(640, 480);
    CAlignmentBadge badge(&view);
    badge.SetTolerance({2.0, 0.5});
    EXPECT_EQ(badge.State(), CAlignmentBadge::EState::kNone);
    EXPECT_EQ(badge.text().toStdString(), "—");

    // A dy of exactly -2.0 lies on the limit and still counts as within.
    badge.ShowEstimate(Seen(1.5, -2.0, 0.4));
    EXPECT_EQ(badge.State(), CAlignmentBadge::EState::kWithin);
    EXPECT_TRUE(badge.styleSheet().contains("#30e040"));
    EXPECT_EQ(badge.text().toStdString(), "Δx +1.5 px  Δy −2.0 px  ∠ +0.4°");

    // The shifts are unchanged; the angle alone, 0.6 against 0.5, turns the badge.
    badge.ShowEstimate(Seen(1.5, -2.0, 0.6));
    EXPECT_EQ(badge.State(), CAlignmentBadge::EState::kOutside);
    EXPECT_TRUE(badge.styleSheet().contains("#ff4040"));

    // A tighter tolerance read later turns the same figures red.
    badge.ShowEstimate(Seen(1.5, 0, 0));
    EXPECT_EQ(badge.State(), CAlignmentBadge::EState::kWithin);
    // No new estimate is shown here: the badge has to keep the last one and judge it again, 1.5
    // against 1.0.
    badge.SetTolerance({1.0, 0.5});
    EXPECT_EQ(badge.State(), CAlignmentBadge::EState::kOutside);

    badge.ShowNone();
    EXPECT_EQ(badge.State(), CAlignmentBadge::EState::kNone);
    EXPECT_EQ(badge.text().toStdString(), "—");
}

TEST(AlignmentBadge, StaysInItsCornerWhenTheViewIsResized) {
    App();
    QWidget view;
    view.resize(640, 480);
    CAlignmentBadge badge(&view, Qt::BottomRightCorner);
    badge.ShowEstimate(Seen(3.2, -1.0, 0.8));
    view.show();
    view.resize(320, 240);
    // Lets pending show and resize events run before the geometry is read.
    QApplication::processEvents();
    EXPECT_LE(badge.geometry().right(), 320);
    EXPECT_LE(badge.geometry().bottom(), 240);
    // Together with the limits above this places the badge in the lower right part of the 320 x
    // 240 view without fixing its exact margin.
    EXPECT_GT(badge.geometry().left(), 320 / 2 - badge.width());
    EXPECT_GT(badge.geometry().top(), 240 / 2);
    // Mouse events pass through the badge to what lies under it.
    EXPECT_TRUE(badge.testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
