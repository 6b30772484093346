#include "SimulatedScene.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace {

bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
    return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

// Pixels that differ by more than `threshold` in any channel.
int CountChanged(const cv::Mat& a, const cv::Mat& b, int threshold) {
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    cv::Mat channels[3];
    cv::split(diff, channels);
    cv::Mat most = cv::max(channels[0], cv::max(channels[1], channels[2]));
    return cv::countNonZero(most > threshold);
}

const ESceneKind kKinds[] = {ESceneKind::kHeadTop, ESceneKind::kThreadSide};

TEST(SimulatedScene, FrameDependsOnlyOnKindSeedAndNumber) {
    for (ESceneKind kind : kKinds) {
        CSimulatedScene fresh(kind, 7);
        CSimulatedScene used(kind, 7);
        used.Render(500); // another part rendered before must not leak into frame 37
        const cv::Mat expected = fresh.Render(37);
        EXPECT_TRUE(SamePixels(used.Render(37), expected));
        EXPECT_EQ(expected.size(), cv::Size(640, 480));
        EXPECT_EQ(expected.type(), CV_8UC3);
        EXPECT_FALSE(SamePixels(CSimulatedScene(kind, 8).Render(37), expected));
    }
}

TEST(SimulatedScene, NoiseChangesEveryFrameButOnlyALittle) {
    for (ESceneKind kind : kKinds) {
        CSimulatedScene scene(kind, 3);
        const cv::Mat a = scene.Render(10);
        const cv::Mat b = scene.Render(11);
        EXPECT_GT(CountChanged(a, b, 0), 10000);
        EXPECT_EQ(CountChanged(a, b, 12), 0);
    }
}

TEST(SimulatedScene, ANewPartArrivesShiftedAndTurned) {
    for (ESceneKind kind : kKinds) {
        CSimulatedScene scene(kind, 3);
        const std::int64_t next = CSimulatedScene::kFramesPerPart;
        const SPartPose before = scene.GetPose(next - 1);
        const SPartPose after = scene.GetPose(next);
        EXPECT_NE(before.angleDeg, after.angleDeg);
        EXPECT_NE(before.dxPx, after.dxPx);
        EXPECT_EQ(scene.GetPose(0).angleDeg, before.angleDeg);
        // Slight: within a few pixels and degrees of the resting place.
        for (const SPartPose& pose : {before, after}) {
            EXPECT_LE(std::abs(pose.dxPx), 12.0);
            EXPECT_LE(std::abs(pose.dyPx), 12.0);
            EXPECT_LE(std::abs(pose.angleDeg), 6.0);
        }
        EXPECT_GT(CountChanged(scene.Render(next - 1), scene.Render(next), 40), 500);
    }
}

TEST(SimulatedScene, BannerIsSolidAtTheTopLeftOnly) {
    const cv::Vec3b banner = CSimulatedScene::kBannerColour;
    EXPECT_GT(banner[2], banner[0]); // red: tells blue-first from red-first
    for (ESceneKind kind : kKinds) {
        const cv::Mat frame = CSimulatedScene(kind, 5).Render(0);
        const int x = CSimulatedScene::kBannerLeft + 1, y = CSimulatedScene::kBannerTop + 1;
        EXPECT_EQ(frame.at<cv::Vec3b>(y, x), banner);
        EXPECT_EQ(frame.at<cv::Vec3b>(y + 30, x + 160), banner);
        EXPECT_NE(frame.at<cv::Vec3b>(479 - y, x), banner);
        EXPECT_NE(frame.at<cv::Vec3b>(y, 639 - x), banner);
    }
}

TEST(SimulatedScene, HeadShowsADarkRecessInABrightDome) {
    CSimulatedScene scene(ESceneKind::kHeadTop, 4);
    const cv::Mat frame = scene.Render(0);
    const SPartPose pose = scene.GetPose(0);
    const int cx = 320 + static_cast<int>(pose.dxPx), cy = 240 + static_cast<int>(pose.dyPx);
    EXPECT_LT(frame.at<cv::Vec3b>(cy, cx)[1], 50);        // recess
    EXPECT_GT(frame.at<cv::Vec3b>(cy + 100, cx)[1], 150); // dome
    EXPECT_LT(frame.at<cv::Vec3b>(470, 630)[1], 80);      // conveyor
}

TEST(SimulatedScene, ThreadIsADarkSilhouetteOnABrightBackground) {
    CSimulatedScene scene(ESceneKind::kThreadSide, 4);
    const cv::Mat frame = scene.Render(0);
    EXPECT_LT(frame.at<cv::Vec3b>(240, 110)[1], 80); // the head, seen from the side
    EXPECT_GT(frame.at<cv::Vec3b>(470, 630)[1], 190);
    EXPECT_GT(frame.at<cv::Vec3b>(60, 320)[1], 190);
}

TEST(SimulatedScene, RendersIntoForeignRowsWithTheirStride) {
    // Simulated devices render straight into buffers whose rows may be padded.
    CSimulatedScene scene(ESceneKind::kThreadSide, 9, cv::Size(322, 240));
    const std::size_t stride = 322 * 3 + 2;
    std::vector<unsigned char> memory(stride * 240, 0xAB);
    cv::Mat view(240, 322, CV_8UC3, memory.data(), stride);
    scene.Render(3, view);
    EXPECT_EQ(view.data, memory.data()); // written in place, not re-created
    EXPECT_TRUE(SamePixels(
        view, CSimulatedScene(ESceneKind::kThreadSide, 9, cv::Size(322, 240)).Render(3)));
    for (int row = 0; row < 240; ++row) {
        EXPECT_EQ(memory[stride * row + 966], 0xAB);
        EXPECT_EQ(memory[stride * row + 967], 0xAB);
    }
}

TEST(SimulatedScene, UnusableSizeFallsBackTo640By480) {
    EXPECT_EQ(CSimulatedScene(ESceneKind::kHeadTop, 1, cv::Size(0, 0)).GetSize(),
              cv::Size(640, 480));
    EXPECT_EQ(CSimulatedScene(ESceneKind::kHeadTop, 1, cv::Size(-5, 10)).GetSize(),
              cv::Size(640, 480));
    EXPECT_EQ(CSimulatedScene(ESceneKind::kHeadTop, 1, cv::Size(800, 600)).Render(-4).size(),
              cv::Size(800, 600));
}

} // namespace
