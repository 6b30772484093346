/*
 * Checks how the simulated camera turns shutter and gain into brightness and noise. Settings go in
 * as V4L2 controls on CSimulatedControls, GetSetting turns them into milliseconds and gain, and
 * ApplySimulatedExposure changes a rendered frame in place accordingly. Shoot runs that whole
 * path; other tests call one end of it directly. The reference point is 50 ms at gain 150, where a
 * frame has to stay exactly as rendered.
 */
#include "SimulatedExposure.h"

#include "SimulatedScene.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <opencv2/core.hpp>

namespace {

// Weighs the three channels alike, which is enough for comparing shots of one scene.
double MeanBrightness(const cv::Mat& frame) {
    const cv::Scalar mean = cv::mean(frame);
    return (mean[0] + mean[1] + mean[2]) / 3.0;
}

// A frame as the simulated camera delivers it after the capture loop applied `stored`: the
// controls are driven the way a real camera's are, then the feed applies what they hold.
cv::Mat Shoot(CSimulatedControls& controls, ESceneKind kind, const SStoredExposure& stored) {
    CSimulatedControlDevice device(std::shared_ptr<CSimulatedControls>(
        &controls, [](CSimulatedControls*) {})); // borrowed: lives on the test's stack
    ApplyStoredExposure(&device, stored);
    // Scene kind, seed 7 and frame 3 are fixed, so two shots of a kind differ by their exposure
    // alone.
    cv::Mat frame = CSimulatedScene(kind, 7).Render(3);
    ApplySimulatedExposure(frame, controls.GetSetting(), 3);
    return frame;
}

TEST(SimulatedExposure, MeanBrightnessRisesWithShutterAndFallsBackWhenLowered) {
    for (const ESceneKind kind : {ESceneKind::kHeadTop, ESceneKind::kThreadSide}) {
        SCOPED_TRACE(kind == ESceneKind::kHeadTop ? "head" : "thread");
        // One set of controls serves all four shots, so the last shows that going back to 50 ms
        // leaves nothing behind from 100 or 20.
        CSimulatedControls controls;
        const cv::Mat rendered = CSimulatedScene(kind, 7).Render(3);
        const double at50 = MeanBrightness(Shoot(controls, kind, {50, 150}));
        const double at100 = MeanBrightness(Shoot(controls, kind, {100, 150}));
        const double at20 = MeanBrightness(Shoot(controls, kind, {20, 150}));
        const cv::Mat back = Shoot(controls, kind, {50, 150});
        EXPECT_DOUBLE_EQ(at50, MeanBrightness(rendered)); // the defaults: as rendered
        EXPECT_GT(at100, at50 + 20);
        // 20 ms is 0.4 of 50 ms; the limit of 0.6 leaves room for parts that do not darken in
        // step, such as the banner.
        EXPECT_LT(at20, at50 * 0.6);
        EXPECT_EQ(cv::norm(back, rendered, cv::NORM_INF), 0.0) << "did not fall back";
    }
}

TEST(SimulatedExposure, TheDefaultsLeaveEveryPixelAsRendered) {
    const cv::Mat rendered = CSimulatedScene(ESceneKind::kHeadTop, 3).Render(40);
    // Copying a cv::Mat shares its pixels, and the exposure works in place; without the clone the
    // reference would change too.
    cv::Mat frame = rendered.clone();
    ApplySimulatedExposure(frame, SSensorSetting(), 40);
    EXPECT_EQ(cv::norm(frame, rendered, cv::NORM_INF), 0.0);
    // So does a fresh simulated camera that nobody has set.
    const SSensorSetting fresh = CSimulatedControls().GetSetting();
    EXPECT_DOUBLE_EQ(fresh.exposureMs, 50.0);
    EXPECT_DOUBLE_EQ(fresh.gain, 150.0);
}

TEST(SimulatedExposure, GainBrightensAndAddsNoise) {
    const cv::Mat flat(120, 160, CV_8UC3, cv::Scalar(20, 20, 20));
    cv::Mat mean, deviation;
    for (const double gain : {150.0, 300.0, 1023.0}) {
        cv::Mat frame = flat.clone();
        // The shutter stays at its default 50 ms, so what changes comes from the gain.
        ApplySimulatedExposure(frame, {50.0, gain}, 1);
        // Away from the banner in the top-left corner.
        cv::meanStdDev(frame(cv::Rect(0, 60, 160, 60)), mean, deviation);
        // Grey 20 scales with gain / 150: it stays 20 at 150, becomes 40 at 300 and about 136 at
        // 1023.
        EXPECT_NEAR(mean.at<double>(0), std::min(255.0, 20.0 * gain / 150.0), 1.0) << gain;
        // Expected deviation: 0 at gain 150, 2 at 300 and about 11.6 at 1023. The tolerance grows
        // with it, from 0.15 to about 1.3.
        const double expectedNoise = 2.0 * (gain / 150.0 - 1.0);
        EXPECT_NEAR(deviation.at<double>(0), expectedNoise, 0.15 + expectedNoise * 0.1) << gain;
    }
    // The same seed gives the same noise, another seed other noise.
    cv::Mat a = flat.clone(), b = flat.clone(), c = flat.clone();
    ApplySimulatedExposure(a, {50.0, 600.0}, 5);
    ApplySimulatedExposure(b, {50.0, 600.0}, 5);
    ApplySimulatedExposure(c, {50.0, 600.0}, 6);
    EXPECT_EQ(cv::norm(a, b, cv::NORM_INF), 0.0);
    EXPECT_GT(cv::norm(a, c, cv::NORM_INF), 0.0);
}

TEST(SimulatedExposure, TheSimulatedMarkKeepsItsColoursAtEverySetting) {
    const cv::Point inside(CSimulatedScene::kBannerLeft + 2, CSimulatedScene::kBannerTop + 2);
    // One setting far below the defaults and one far above, which would darken or whiten an
    // unprotected banner.
    for (const SSensorSetting setting : {SSensorSetting{4, 150}, SSensorSetting{10000, 1023}}) {
        cv::Mat frame = CSimulatedScene(ESceneKind::kThreadSide, 1).Render(0);
        ApplySimulatedExposure(frame, setting, 0);
        EXPECT_EQ(frame.at<cv::Vec3b>(inside), CSimulatedScene::kBannerColour);
    }
}

TEST(SimulatedExposure, ExposureTimeCountsOnlyInManualModeAsOnACamera) {
    CSimulatedControls controls;
    // The control counts in units of 0.1 ms, so 2000 means 200 ms. The value is accepted and kept
    // in automatic mode, but takes effect when the mode turns manual.
    ASSERT_TRUE(controls.Set(V4L2_CID_EXPOSURE_ABSOLUTE, 2000));
    EXPECT_DOUBLE_EQ(controls.GetSetting().exposureMs, 50.0); // still automatic
    ASSERT_TRUE(controls.Set(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL));
    EXPECT_DOUBLE_EQ(controls.GetSetting().exposureMs, 200.0);
    // Out of range and unknown values are refused and change nothing.
    EXPECT_FALSE(controls.Set(V4L2_CID_EXPOSURE_ABSOLUTE, 0));
    // 1024 is one above the highest gain accepted.
    EXPECT_FALSE(controls.Set(V4L2_CID_GAIN, 1024));
    // Manual has been accepted above, but going back to V4L2_EXPOSURE_AUTO is refused, so the mode
    // stays manual.
    EXPECT_FALSE(controls.Set(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_AUTO));
    EXPECT_FALSE(controls.Set(V4L2_CID_BRIGHTNESS, 1));
    EXPECT_EQ(controls.Get(V4L2_CID_EXPOSURE_ABSOLUTE), 2000);
    EXPECT_EQ(controls.Get(V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_MANUAL);
    EXPECT_FALSE(controls.Query(V4L2_CID_BRIGHTNESS).has_value());
}

TEST(SimulatedExposure, OtherImagesAreLeftAlone) {
    cv::Mat grey(10, 10, CV_8UC1, cv::Scalar(40));
    cv::Mat empty;
    // Shares its pixels with `grey`, so a change made in place would show in the check below.
    cv::Mat greyFrame = grey;
    ApplySimulatedExposure(greyFrame, {500, 500}, 0);
    ApplySimulatedExposure(empty, {500, 500}, 0);
    EXPECT_EQ(grey.at<unsigned char>(5, 5), 40);
    EXPECT_TRUE(empty.empty());
}

} // namespace
