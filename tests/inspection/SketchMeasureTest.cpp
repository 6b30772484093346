// Measurements on plain sketches whose geometry is exact: each item against its truth, with
// the part shifted and turned.
#include "Inspection.h"
#include "SketchParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

using E = EInspectItem;

// A scale of 1.0 leaves lengths in pixels, so the tests can compare them directly with the sketch
// dimensions. Either frame may be empty when a test reads only the other view's items.
SInspectionInput AllChecked(const cv::Mat& head, const cv::Mat& side) {
    SInspectionInput input;
    input.headFrame = head;
    input.sideFrame = side;
    for (SItemSetting& item : input.items) {
        item.bCheck = true;
        item.dMin = -1e9;
        item.dMax = 1e9;
        item.dScale = 1.0;
    }
    input.items[static_cast<int>(E::kThreadQuality)].dMin = 0;
    input.regions.headEdge = {{320, 240}, 120};
    input.regions.recess = {{320, 240}, 70};
    // These rectangles are x, y, width, height, not corner pairs: the head side spans x 20 to 160
    // and the shank x 80 to 630, so they overlap from 80 to 160.
    input.regions.headSide = {20, 100, 140, 280};
    input.regions.shank = {80, 100, 550, 280};
    return input;
}

// A missing value is recorded as a failure with the engine's reason, but dValue is still returned
// and the test goes on, so the caller's comparison may fail as well. An ASSERT would not compile
// here, since it needs a function returning void.
double Value(const SInspectionResult& result, E item) {
    const SItemResult& r = result.items[static_cast<int>(item)];
    EXPECT_TRUE(r.bHasValue) << static_cast<int>(item) << ": " << r.strReason;
    return r.dValue;
}

// Shift in pixels, turn in degrees.
struct SPose {
    double dx, dy, turn;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of SPose;
// without it a failing case shows the pose as raw bytes.
void PrintTo(const SPose& pose, std::ostream* out) {
    *out << "shift " << pose.dx << ", " << pose.dy << " turn " << pose.turn;
}

class SketchMeasure : public ::testing::TestWithParam<SPose> {};

TEST_P(SketchMeasure, HeadItemsMatchTheirTruth) {
    const SPose pose = GetParam();
    SSketchHead head;
    head.centre += cv::Point2d(pose.dx, pose.dy);
    head.dRadius = 118.3;
    // The offset is added along the picture axes and does not turn with the recess. The expected
    // value is its length, hypot(1.7, 0.6), about 1.80 px in each pose.
    head.recessOffset = {1.7, -0.6};
    head.dTurnDeg = pose.turn;
    const SInspectionResult result = Inspect(AllChecked(SketchHead(head), cv::Mat()));
    ASSERT_TRUE(result.bPartPresent);
    EXPECT_NEAR(Value(result, E::kHeadDiameter), 2 * 118.3, 0.1);
    EXPECT_NEAR(Value(result, E::kRoundness), 0.0, 0.2);
    EXPECT_NEAR(Value(result, E::kRecessConcentric), std::hypot(1.7, 0.6), 0.2);
    EXPECT_EQ(Value(result, E::kSurface1), 0.0);
}

TEST_P(SketchMeasure, SideItemsMatchTheirTruth) {
    const SPose pose = GetParam();
    SSketchSide side;
    side.headTop += cv::Point2d(pose.dx, pose.dy);
    side.dTurnDeg = pose.turn;
    const SInspectionResult result = Inspect(AllChecked(cv::Mat(), SketchSide(side)));
    EXPECT_NEAR(Value(result, E::kHeadHeight), side.dHeadHeight, 0.1);
    EXPECT_NEAR(Value(result, E::kHeadWidth), side.dHeadWidth, 0.1);
    EXPECT_NEAR(Value(result, E::kLengthUnderHead), side.dLengthUnderHead, 0.1);
    EXPECT_NEAR(Value(result, E::kTotalLength), side.dLengthUnderHead + side.dHeadHeight, 0.1);
    // Sharp crests: their apexes come from the fitted teeth, a little less sure; and the sketch's
    // coverage by the distance to the outline darkens the pixels beyond an acute apex more than
    // the apex's area would, which the edges' area reads as about 0.1 px more per crest.
    EXPECT_NEAR(Value(result, E::kThreadMajor), side.dMajor, 0.25);
    EXPECT_GT(Value(result, E::kThreadQuality), 90);
    EXPECT_NEAR(Value(result, E::kTailShape), side.dPointLength, 1.0);
}

// A camera whose picture the views turn: the regions are taught on the shown picture, the
// frames come as the camera gives them. Measured with the flips, values and figures are those
// of the shown picture; without them the head lies outside its region.
TEST(SketchMeasureFlipped, FramesAreMeasuredAsTheViewsShowThem) {
    SSketchHead head;
    head.centre += cv::Point2d(30, 20);
    head.dRadius = 110;
    SSketchSide side;
    const cv::Mat shownHead = SketchHead(head), shownSide = SketchSide(side);
    cv::Mat cameraHead, cameraSide;
    // Code -1 mirrors both axes and 1 only left to right, matching flips[0] and flips[1] below.
    // Each mirroring is its own inverse, so applying it again restores the shown picture.
    cv::flip(shownHead, cameraHead, -1);
    cv::flip(shownSide, cameraSide, 1);
    SInspectionInput input = AllChecked(cameraHead, cameraSide);
    input.regions.headEdge = {head.centre, 110};
    input.regions.recess = {head.centre, 60};
    input.flips[0] = {true, true};
    input.flips[1] = {true, false};
    const SInspectionResult shown = Inspect(AllChecked(shownHead, shownSide));
    const SInspectionResult turned = Inspect(input);
    EXPECT_NEAR(Value(turned, E::kHeadDiameter), 220, 0.1);
    EXPECT_NEAR(Value(turned, E::kTotalLength), Value(shown, E::kTotalLength), 0.01);
    const auto& circles = turned.items[static_cast<int>(E::kHeadDiameter)].geometry.circles;
    ASSERT_FALSE(circles.empty());
    EXPECT_NEAR(circles[0].centre.x, head.centre.x, 0.5);
    EXPECT_NEAR(circles[0].centre.y, head.centre.y, 0.5);

    input.flips = {};
    const SInspectionResult mirrored = Inspect(input);
    const SItemResult& unturned = mirrored.items[static_cast<int>(E::kTotalLength)];
    // Two outcomes pass: no value at all, or one at least 1 px away from the shown length.
    EXPECT_FALSE(unturned.bHasValue &&
                 std::abs(unturned.dValue - Value(shown, E::kTotalLength)) < 1)
        << "the side frame mirrored must not measure like the shown one";
}

// Both parameterised tests run at each pose. The moved poses use fractional shifts and opposite
// turns, so edges do not stay aligned with pixel rows.
INSTANTIATE_TEST_SUITE_P(Poses, SketchMeasure,
                         ::testing::Values(SPose{0, 0, 0}, SPose{7.3, -4.6, 3.5},
                                           SPose{-9.5, 6.25, -5.8}));

} // namespace
