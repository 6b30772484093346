// What the operator sees under the view's flips.
#include "Alignment.h"
#include "SimulatedScene.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {

// Checks that AsSeenFlipped changes the signs of an estimate the way mirroring the pictures would.
// The first two tests feed it hand-made estimates from this helper or a default SAlignment, so
// they need no pictures. The last one renders a scene, moves it by a known amount and runs the
// real estimator on plain and on flipped copies.
SAlignment Valid(double dx, double dy, double angleDeg) {
    SAlignment estimate;
    estimate.bValid = true;
    estimate.dx = dx;
    estimate.dy = dy;
    estimate.angleDeg = angleDeg;
    estimate.confidence = 0.9;
    return estimate;
}

TEST(AsSeenFlipped, EachFlipTurnsTheSignsOfItsAxisAndTheAngle) {
    const struct {
        bool bHorizontal, bVertical;
        double dx, dy, angleDeg;
    } cases[] = {
        {false, false, 3.2, -1.0, 0.8},
        {true, false, -3.2, -1.0, -0.8},
        {false, true, 3.2, 1.0, -0.8},
        {true, true, -3.2, 1.0, 0.8},
    };
    // One flip reverses the sense of turning, two restore it: 0.8 becomes -0.8 with either flip
    // alone and stays 0.8 with both, while each shift depends only on its own axis.
    for (const auto& c : cases) {
        const SAlignment seen = AsSeenFlipped(Valid(3.2, -1.0, 0.8), c.bHorizontal, c.bVertical);
        EXPECT_TRUE(seen.bValid);
        EXPECT_DOUBLE_EQ(seen.dx, c.dx) << c.bHorizontal << c.bVertical;
        EXPECT_DOUBLE_EQ(seen.dy, c.dy) << c.bHorizontal << c.bVertical;
        EXPECT_DOUBLE_EQ(seen.angleDeg, c.angleDeg) << c.bHorizontal << c.bVertical;
        EXPECT_DOUBLE_EQ(seen.confidence, 0.9);
    }
}

TEST(AsSeenFlipped, HalfTurnStaysInRangeAndNoEstimateStaysNone) {
    // Plain negation would give -180, which lies outside the range (-180, 180].
    EXPECT_DOUBLE_EQ(AsSeenFlipped(Valid(0, 0, 180), true, false).angleDeg, 180);
    // EXPECT_EQ treats -0.0 as equal to 0, so negated zeros pass as well.
    const SAlignment none = AsSeenFlipped(SAlignment{}, true, true);
    EXPECT_FALSE(none.bValid);
    EXPECT_EQ(none.dx, 0);
    EXPECT_EQ(none.angleDeg, 0);
}

// The rule matches the geometry: estimating on the mirrored pictures (as the view shows them)
// gives what the rule makes of the estimate on the camera's own pictures.
TEST(AsSeenFlipped, EstimateOnMirroredPicturesMatchesTheRule) {
    const cv::Mat target = CSimulatedScene(ESceneKind::kThreadSide, 8).Render(0);
    // Mirroring sends column x to cols - 1 - x, which leaves this point fixed, so a flip adds no
    // extra shift.
    const cv::Point2f centre((target.cols - 1) * 0.5f, (target.rows - 1) * 0.5f);
    cv::Mat motion = cv::getRotationMatrix2D(centre, 4.0, 1.0);
    motion.at<double>(0, 2) += 6.5;
    motion.at<double>(1, 2) += -3.0;
    cv::Mat live;
    cv::warpAffine(target, live, motion, target.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    const SAlignment camera = EstimateAlignment(target, live);
    ASSERT_TRUE(camera.bValid);
    const struct {
        bool bHorizontal, bVertical;
        int flipCode; // cv::flip: 1 left-right, 0 up-down, -1 both
    } cases[] = {{true, false, 1}, {false, true, 0}, {true, true, -1}};
    for (const auto& c : cases) {
        cv::Mat shownTarget, shownLive;
        cv::flip(target, shownTarget, c.flipCode);
        cv::flip(live, shownLive, c.flipCode);
        const SAlignment shown = EstimateAlignment(shownTarget, shownLive);
        const SAlignment rule = AsSeenFlipped(camera, c.bHorizontal, c.bVertical);
        ASSERT_TRUE(shown.bValid) << c.flipCode;
        EXPECT_NEAR(shown.dx, rule.dx, 0.05) << c.flipCode;
        EXPECT_NEAR(shown.dy, rule.dy, 0.05) << c.flipCode;
        EXPECT_NEAR(shown.angleDeg, rule.angleDeg, 0.02) << c.flipCode;
        // Ties the result to the shift really applied; two estimates that were wrong alike would
        // pass the comparisons above.
        EXPECT_NEAR(std::abs(shown.dx), 6.5, 0.3) << c.flipCode;
    }
}

} // namespace
