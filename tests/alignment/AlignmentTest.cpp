// The estimator against pictures of the simulated scene moved by known amounts.
#include "Alignment.h"
#include "SimulatedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The live picture: `target` carried by the motion the estimator should find (turn about the
// picture's centre, then shift), with camera noise of its own.
cv::Mat Moved(const cv::Mat& target, double dx, double dy, double angleDeg, int noiseSeed) {
    const cv::Point2f centre((target.cols - 1) * 0.5f, (target.rows - 1) * 0.5f);
    cv::Mat motion = cv::getRotationMatrix2D(centre, angleDeg, 1.0);
    motion.at<double>(0, 2) += dx;
    motion.at<double>(1, 2) += dy;
    cv::Mat moved;
    cv::warpAffine(target, moved, motion, target.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::Mat noise(moved.size(), CV_16SC(moved.channels()));
    cv::RNG rng(noiseSeed);
    rng.fill(noise, cv::RNG::NORMAL, 0, 3);
    cv::Mat noisy;
    cv::add(moved, noise, noisy, cv::noArray(), moved.type());
    return noisy;
}

struct SCase {
    double dx, dy, angleDeg;
};

std::vector<SCase> MotionTable() {
    std::vector<SCase> cases;
    for (double shift : {0.0, 0.5, -0.5, 7.25, -7.25, 40.0, -40.0}) {
        for (double angle : {0.0, 0.3, -0.3, 5.0, -5.0, 20.0, -20.0}) {
            cases.push_back({shift, -shift, angle});
        }
    }
    // Shifts along one axis only, and unequal ones.
    cases.push_back({40, 0, 0});
    cases.push_back({0, -40, 0.3});
    cases.push_back({-7.25, 0.5, -20});
    return cases;
}

const char* KindName(ESceneKind kind) {
    return kind == ESceneKind::kHeadTop ? "head" : "thread";
}

TEST(AlignmentAccuracy, SceneShiftedAndTurnedIsMeasuredWithinATenthOfADegree) {
    for (ESceneKind kind : {ESceneKind::kHeadTop, ESceneKind::kThreadSide}) {
        CSimulatedScene scene(kind, 3);
        const cv::Mat target = scene.Render(0);
        CAlignmentEstimator estimator;
        ASSERT_TRUE(estimator.SetTarget(target));
        double worstPx = 0, worstDeg = 0, leastConfidence = 1;
        int seed = 1;
        for (const SCase& c : MotionTable()) {
            SCOPED_TRACE(testing::Message() << KindName(kind) << " dx " << c.dx << " dy " << c.dy
                                            << " angle " << c.angleDeg);
            const SAlignment found =
                estimator.Estimate(Moved(target, c.dx, c.dy, c.angleDeg, ++seed));
            ASSERT_TRUE(found.bValid) << "confidence " << found.confidence;
            EXPECT_NEAR(found.dx, c.dx, 0.3);
            EXPECT_NEAR(found.dy, c.dy, 0.3);
            EXPECT_NEAR(found.angleDeg, c.angleDeg, 0.1);
            worstPx = std::max({worstPx, std::abs(found.dx - c.dx), std::abs(found.dy - c.dy)});
            worstDeg = std::max(worstDeg, std::abs(found.angleDeg - c.angleDeg));
            leastConfidence = std::min(leastConfidence, found.confidence);
        }
        std::printf("%s: worst errors %.3f px, %.4f deg; least confidence %.3f\n", KindName(kind),
                    worstPx, worstDeg, leastConfidence);
    }
}

TEST(AlignmentAccuracy, GreyPicturesGiveTheEstimateOfTheirColourOnes) {
    const cv::Mat target = CSimulatedScene(ESceneKind::kThreadSide, 4).Render(0);
    const cv::Mat live = Moved(target, -3.5, 2.25, 1.5, 7);
    cv::Mat greyTarget, greyLive;
    cv::cvtColor(target, greyTarget, cv::COLOR_BGR2GRAY);
    cv::cvtColor(live, greyLive, cv::COLOR_BGR2GRAY);
    const SAlignment colour = EstimateAlignment(target, live);
    const SAlignment grey = EstimateAlignment(greyTarget, greyLive);
    ASSERT_TRUE(colour.bValid);
    ASSERT_TRUE(grey.bValid);
    EXPECT_NEAR(grey.dx, colour.dx, 1e-9);
    EXPECT_NEAR(grey.dy, colour.dy, 1e-9);
    EXPECT_NEAR(grey.angleDeg, colour.angleDeg, 1e-9);
    EXPECT_NEAR(colour.dx, -3.5, 0.3);
}

// The next simulated part lies elsewhere while the background (backlight, conveyor bands) and
// the "SIMULATED" banner stay put: the part's own motion is measured, not pulled towards no
// motion. A round head shows its turn only through its recess (a cross or a hexagon, which
// look alike turned by a quarter or a sixth of a turn: the smallest such turn is reported), so
// its tolerances are wider.
TEST(AlignmentAccuracy, NextSimulatedPartIsMeasuredAgainstTheFirst) {
    const struct {
        ESceneKind kind;
        double tolerancePx, toleranceDeg;
    } kinds[] = {{ESceneKind::kThreadSide, 0.3, 0.1}, {ESceneKind::kHeadTop, 0.5, 0.7}};
    for (const auto& k : kinds) {
        // Cross, hexagon, cross recess; then a hexagon and a cross whose next parts were once
        // reported a sixth, a half or a quarter turn away.
        for (std::uint32_t seed : {12u, 13u, 14u, 7u, 4u}) {
            CSimulatedScene scene(k.kind, seed);
            const cv::Mat target = scene.Render(0);
            const SPartPose first = scene.GetPose(0);
            CAlignmentEstimator estimator;
            ASSERT_TRUE(estimator.SetTarget(target));
            for (std::int64_t part = 1; part <= 6; ++part) {
                const std::int64_t frame = part * CSimulatedScene::kFramesPerPart;
                const SPartPose next = scene.GetPose(frame);
                // Each part turns about its own centre, (320, 240) plus its offset; the
                // estimate turns about the picture's centre (319.5, 239.5).
                const double angleDeg = next.angleDeg - first.angleDeg;
                const double c = std::cos(angleDeg * kPi / 180);
                const double s = std::sin(angleDeg * kPi / 180);
                const double ax = -0.5 - first.dxPx, ay = -0.5 - first.dyPx;
                const double dx = c * ax + s * ay + 0.5 + next.dxPx;
                const double dy = -s * ax + c * ay + 0.5 + next.dyPx;
                SCOPED_TRACE(testing::Message()
                             << KindName(k.kind) << " seed " << seed << " part " << part << ": dx "
                             << dx << " dy " << dy << " angle " << angleDeg);
                const SAlignment found = estimator.Estimate(scene.Render(frame));
                ASSERT_TRUE(found.bValid) << "confidence " << found.confidence;
                EXPECT_NEAR(found.dx, dx, k.tolerancePx);
                EXPECT_NEAR(found.dy, dy, k.tolerancePx);
                EXPECT_NEAR(found.angleDeg, angleDeg, k.toleranceDeg);
            }
        }
    }
}

// A round head with a hexagon recess shows its turn only through the small recess. Turned a
// little, it must come out at its own turn, not at another candidate that fits the round head
// about as well.
TEST(AlignmentAccuracy, HexagonHeadTurnedSlightlyIsMeasuredAtItsOwnTurn) {
    const struct {
        std::uint32_t seed; // odd: hexagon recess
        double dx, dy, angleDeg;
    } cases[] = {
        {5, -12, 6, -3}, {5, 7.25, -3.5, 3},  {5, 20, 10, 0.5},    {15, -12, 6, -1.5},
        {15, 0, 0, 3},   {15, -7.25, 3, 0.5}, {1, 12.5, -8.5, -3}, {3, -4, -25, 0.5},
    };
    int seed = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed << " dx " << c.dx << " dy " << c.dy
                                        << " angle " << c.angleDeg);
        const cv::Mat target = CSimulatedScene(ESceneKind::kHeadTop, c.seed).Render(0);
        const SAlignment found =
            EstimateAlignment(target, Moved(target, c.dx, c.dy, c.angleDeg, ++seed));
        ASSERT_TRUE(found.bValid) << "confidence " << found.confidence;
        EXPECT_NEAR(found.dx, c.dx, 0.3);
        EXPECT_NEAR(found.dy, c.dy, 0.3);
        EXPECT_NEAR(found.angleDeg, c.angleDeg, 0.1);
    }
}

// A flat part on a background that stays put, drawn about its own centre `centre`.
enum class EPart { kHexagon, kSquare, kNotchedHexagon };

cv::Mat PartScene(EPart part, cv::Point2d centre, double angleDeg) {
    cv::Mat background(480, 640, CV_8UC3);
    cv::RNG(11).fill(background, cv::RNG::UNIFORM, 0, 256);
    cv::GaussianBlur(background, background, cv::Size(0, 0), 4);
    cv::Mat picture = background * 0.5 + cv::Scalar::all(40);
    const int corners = part == EPart::kSquare ? 4 : 6;
    const double c = std::cos(angleDeg * kPi / 180), s = std::sin(angleDeg * kPi / 180);
    // Counter-clockwise on screen (y down), fixed point with 4 fractional bits.
    const auto place = [&](double x, double y) {
        return cv::Point(int(std::lround((centre.x + x * c + y * s) * 16)),
                         int(std::lround((centre.y - x * s + y * c) * 16)));
    };
    std::vector<cv::Point> outline;
    for (int k = 0; k < corners; ++k) {
        const double a = 2 * kPi * k / corners;
        outline.push_back(place(110 * std::cos(a), 110 * std::sin(a)));
    }
    cv::fillPoly(picture, std::vector<std::vector<cv::Point>>{outline}, cv::Scalar(200, 205, 210),
                 cv::LINE_AA, 4);
    cv::circle(picture, place(0, 0), 30 * 16, cv::Scalar(70, 70, 75), cv::FILLED, cv::LINE_AA, 4);
    if (part == EPart::kNotchedHexagon) {
        cv::circle(picture, place(60, 0), 14 * 16, cv::Scalar(40, 40, 40), cv::FILLED, cv::LINE_AA,
                   4);
    }
    return picture;
}

// The operator turns a symmetric part by the smallest turn that brings it onto its target; a
// part whose symmetry does not allow that turn keeps its true one.
TEST(AlignmentAccuracy, SymmetricPartIsReportedAtItsSmallestEquivalentTurn) {
    const struct {
        const char* name;
        EPart part;
        double turnDeg, reportedDeg;
    } cases[] = {
        {"hexagon a sixth turn less 3 degrees", EPart::kHexagon, 57, -3},
        {"hexagon a sixth turn more 3 degrees", EPart::kHexagon, -63, -3},
        {"hexagon a half turn", EPart::kHexagon, 179.5, -0.5},
        {"hexagon 25 degrees", EPart::kHexagon, 25, 25},
        {"square a quarter turn less 40 degrees", EPart::kSquare, 50, -40},
        {"square 40 degrees, not a sixth turn away", EPart::kSquare, 40, 40},
        {"notched hexagon 57 degrees", EPart::kNotchedHexagon, 57, 57},
        {"notched hexagon a half turn", EPart::kNotchedHexagon, 179.5, 179.5},
    };
    const cv::Point2d centre(319.5, 239.5), from(300, 250), move(9.5, -6.25);
    int seed = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cv::Mat target = Moved(PartScene(c.part, from, 0), 0, 0, 0, ++seed);
        const cv::Mat live = Moved(PartScene(c.part, from + move, c.turnDeg), 0, 0, 0, ++seed);
        // The part turns about its own centre; the estimate turns about the picture's centre.
        const double a = c.reportedDeg * kPi / 180;
        const cv::Point2d arm = from - centre;
        const double dx = arm.x + move.x - (std::cos(a) * arm.x + std::sin(a) * arm.y);
        const double dy = arm.y + move.y - (-std::sin(a) * arm.x + std::cos(a) * arm.y);
        const SAlignment found = EstimateAlignment(target, live);
        ASSERT_TRUE(found.bValid) << "confidence " << found.confidence;
        EXPECT_NEAR(found.angleDeg, c.reportedDeg, 0.1);
        EXPECT_NEAR(found.dx, dx, 0.3);
        EXPECT_NEAR(found.dy, dy, 0.3);
    }
}

// Turns that are not small: the picture as a whole has no symmetry, so no smaller turn may
// replace the true one.
TEST(AlignmentAccuracy, UnsymmetricSceneTurnedFarKeepsItsTrueTurn) {
    const cv::Mat target = CSimulatedScene(ESceneKind::kThreadSide, 5).Render(0);
    CAlignmentEstimator estimator;
    ASSERT_TRUE(estimator.SetTarget(target));
    int seed = 300;
    for (double angleDeg : {40.0, -40.0, 57.0, -63.0, 92.0, -118.0, 150.0}) {
        SCOPED_TRACE(testing::Message() << "angle " << angleDeg);
        const SAlignment found = estimator.Estimate(Moved(target, 6.5, -4.25, angleDeg, ++seed));
        ASSERT_TRUE(found.bValid) << "confidence " << found.confidence;
        EXPECT_NEAR(found.angleDeg, angleDeg, 0.1);
        EXPECT_NEAR(found.dx, 6.5, 0.3);
        EXPECT_NEAR(found.dy, -4.25, 0.3);
    }
}

// A half turn lies on the edge of the reported range (-180, 180]: it is +180, and so is a
// turn that would be shown as -180.00, whichever way the estimate approached it.
TEST(AlignmentAccuracy, HalfTurnIsReportedAtPlus180) {
    const cv::Mat target = CSimulatedScene(ESceneKind::kThreadSide, 5).Render(0);
    CAlignmentEstimator estimator;
    ASSERT_TRUE(estimator.SetTarget(target));
    int seed = 400;
    for (double angleDeg : {180.0, -180.0, 179.998, -179.996}) {
        SCOPED_TRACE(testing::Message() << "angle " << angleDeg);
        const SAlignment found = estimator.Estimate(Moved(target, 3, -2, angleDeg, ++seed));
        ASSERT_TRUE(found.bValid) << "confidence " << found.confidence;
        EXPECT_GT(found.angleDeg, 179.9);
        EXPECT_LE(found.angleDeg, 180.0);
    }
    for (double shown : {-180.0, -179.996, 180.0, 540.0}) {
        SCOPED_TRACE(testing::Message() << "turn " << shown);
        EXPECT_DOUBLE_EQ(TurnInRangeDeg(shown), 180.0);
    }
    EXPECT_NEAR(TurnInRangeDeg(-179.99), -179.99, 1e-9);
    EXPECT_NEAR(TurnInRangeDeg(-190), 170, 1e-9);
}

// Pictures that cannot be compared, or that show something else, give no estimate (and no
// crash), whatever the numbers would have been.
TEST(AlignmentRefusal, UnusableOrUnrelatedPicturesGiveNoEstimate) {
    const cv::Mat head = CSimulatedScene(ESceneKind::kHeadTop, 3).Render(0);
    const cv::Mat thread = CSimulatedScene(ESceneKind::kThreadSide, 3).Render(0);
    const cv::Mat uniform(head.size(), CV_8UC3, cv::Scalar(90, 120, 100));
    cv::Mat noise(head.size(), CV_8UC3);
    cv::RNG(5).fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat blurredNoise;
    cv::GaussianBlur(noise, blurredNoise, cv::Size(0, 0), 6);
    cv::Mat headGrey16;
    cv::cvtColor(head, headGrey16, cv::COLOR_BGR2GRAY);
    headGrey16.convertTo(headGrey16, CV_16U, 256);
    cv::Mat headBgra;
    cv::cvtColor(head, headBgra, cv::COLOR_BGR2BGRA);
    cv::Mat smaller;
    cv::resize(head, smaller, cv::Size(320, 240), 0, 0, cv::INTER_AREA);
    const struct {
        const char* name;
        cv::Mat target, live;
    } cases[] = {
        {"uniform live", head, uniform},
        {"uniform live with camera noise", head, Moved(uniform, 0, 0, 0, 3)},
        {"uniform target", uniform, head},
        {"uniform pair", uniform, uniform.clone()},
        {"head against thread", head, thread},
        {"thread against head", thread, head},
        {"head against noise", head, noise},
        {"head against blurred noise", head, blurredNoise},
        {"empty live", head, cv::Mat()},
        {"empty target", cv::Mat(), head},
        {"live of another size", head, smaller},
        {"16-bit pictures", headGrey16, headGrey16.clone()},
        {"four channels", headBgra, headBgra.clone()},
        {"tiny pictures", head(cv::Rect(200, 200, 20, 20)), head(cv::Rect(201, 200, 20, 20))},
    };
    for (const auto& c : cases) {
        const SAlignment found = EstimateAlignment(c.target, c.live);
        EXPECT_FALSE(found.bValid) << c.name << ": confidence " << found.confidence;
        EXPECT_EQ(found.dx, 0) << c.name;
        EXPECT_EQ(found.dy, 0) << c.name;
        EXPECT_EQ(found.angleDeg, 0) << c.name;
        std::printf("%s: confidence %.3f\n", c.name, found.confidence);
    }
}

TEST(AlignmentRefusal, EstimatorWithoutAGoodTargetGivesNoEstimate) {
    const cv::Mat head = CSimulatedScene(ESceneKind::kHeadTop, 3).Render(0);
    CAlignmentEstimator estimator;
    EXPECT_FALSE(estimator.Estimate(head).bValid);
    ASSERT_TRUE(estimator.SetTarget(head));
    EXPECT_TRUE(estimator.Estimate(head).bValid);
    // A refused target replaces the good one: nothing is measured against a stale picture.
    EXPECT_FALSE(estimator.SetTarget(cv::Mat(head.size(), CV_8UC3, cv::Scalar::all(7))));
    EXPECT_FALSE(estimator.HasTarget());
    EXPECT_FALSE(estimator.Estimate(head).bValid);
}

} // namespace
