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
        for (std::uint32_t seed : {12u, 13u, 14u}) { // cross, hexagon, cross recess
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
