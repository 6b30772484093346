#include "SimulatedScene.h"
#include "SimulatedSource.h"

#include <cmath>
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

// The Chinese build's mark takes the word's place in the banner; the picture shipped for it is
// the banner's size and colour, so the banner looks the same but for its text.
TEST(SimulatedScene, AMarkPictureIsDrawnInTheBannerInsteadOfTheWord) {
    const cv::Mat shipped =
        LoadSimulatedMark(std::string(TORVANE_SOURCE_DIR) + "/resources/" + kChineseMarkFile);
    ASSERT_EQ(shipped.size(),
              cv::Size(CSimulatedScene::kBannerWidth, CSimulatedScene::kBannerHeight));
    EXPECT_EQ(shipped.at<cv::Vec3b>(1, 1), CSimulatedScene::kBannerColour);
    EXPECT_GT(cv::countNonZero(shipped.reshape(1) > 240), 50); // white strokes of the text

    cv::Mat mark(CSimulatedScene::kBannerHeight, CSimulatedScene::kBannerWidth, CV_8UC3,
                 cv::Scalar(10, 200, 30));
    for (ESceneKind kind : kKinds) {
        CSimulatedScene word(kind, 5), marked(kind, 5);
        marked.SetMark(mark);
        const cv::Mat a = word.Render(0), b = marked.Render(0);
        const cv::Rect banner(CSimulatedScene::kBannerLeft, CSimulatedScene::kBannerTop,
                              CSimulatedScene::kBannerWidth, CSimulatedScene::kBannerHeight);
        EXPECT_EQ(cv::countNonZero(cv::Mat(b(banner) != mark).reshape(1)), 0);
        cv::Mat outside = a != b;
        outside(banner).setTo(0);
        EXPECT_EQ(cv::countNonZero(outside.reshape(1)), 0); // the rest as before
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

// The head view as the simulated camera drew it before parts had a truth: green means of 80 x 80
// blocks of frame 0 (seed 4 with a cross recess, seed 7 with a hexagon), and the poses of the
// first parts. With the default settings the head view keeps its look (edges now cover exactly
// their share of a pixel, which moves block means by a few levels) and the parts their poses.
TEST(SimulatedScene, DefaultSettingsKeepTheFormerHeadViewAndPoses) {
    struct SCase {
        std::uint32_t seed;
        double blocks[6][8];
        SPartPose head, sideOfPart2;
    } cases[] = {
        {4,
         {{59.3, 59.9, 48.9, 56.4, 56.5, 56.4, 56.4, 56.4},
          {56.0, 56.0, 79.9, 158.3, 158.2, 79.8, 56.0, 56.0},
          {55.6, 55.5, 150.3, 144.1, 145.1, 149.8, 55.6, 55.7},
          {56.5, 56.5, 143.3, 168.5, 168.6, 142.9, 56.5, 56.4},
          {56.0, 56.0, 70.5, 135.9, 135.8, 70.3, 56.0, 56.0},
          {55.6, 55.6, 55.6, 55.7, 55.6, 55.6, 55.6, 55.6}},
         {-0.644845, -6.826625, 3.440147},
         {-5.448835, -0.950430, 1.711386}},
        {7,
         {{59.3, 59.9, 48.9, 56.4, 56.4, 56.4, 56.4, 56.4},
          {56.0, 56.0, 74.4, 141.4, 137.5, 69.4, 56.0, 56.0},
          {55.6, 55.6, 150.9, 169.9, 175.8, 138.0, 55.6, 55.6},
          {56.4, 56.3, 155.7, 159.3, 168.1, 142.5, 56.4, 56.4},
          {56.0, 56.0, 81.2, 156.1, 151.9, 75.1, 56.0, 56.0},
          {55.6, 55.6, 55.6, 55.5, 55.6, 55.5, 55.6, 55.6}},
         {-4.150236, 3.527151, 2.746824},
         {-7.427753, -4.806214, 3.683620}},
    };
    for (const SCase& c : cases) {
        CSimulatedScene head(ESceneKind::kHeadTop, c.seed);
        const cv::Mat frame = head.Render(0);
        for (int by = 0; by < 6; ++by) {
            for (int bx = 0; bx < 8; ++bx) {
                const double mean = cv::mean(frame(cv::Rect(bx * 80, by * 80, 80, 80)))[1];
                EXPECT_NEAR(mean, c.blocks[by][bx], 4.0)
                    << "seed " << c.seed << " block " << bx << "," << by;
            }
        }
        const SPartPose pose = head.GetPose(0);
        EXPECT_NEAR(pose.dxPx, c.head.dxPx, 1e-6);
        EXPECT_NEAR(pose.dyPx, c.head.dyPx, 1e-6);
        EXPECT_NEAR(pose.angleDeg, c.head.angleDeg, 1e-6);
        const CSimulatedScene side(ESceneKind::kThreadSide, c.seed);
        const SPartPose second = side.GetPose(CSimulatedScene::kFramesPerPart);
        EXPECT_NEAR(second.dxPx, c.sideOfPart2.dxPx, 1e-6);
        EXPECT_NEAR(second.angleDeg, c.sideOfPart2.angleDeg, 1e-6);
        // Every part is good, and a new one comes every 120 frames.
        for (std::int64_t frame : {0, 119, 120, 1000}) {
            EXPECT_EQ(side.GetTruth(frame).eDefect, EPartDefect::kNone);
            EXPECT_EQ(side.GetPartNumber(frame), frame / 120 + 1);
        }
    }
}

// The side view shows the whole screw, head to tail, inside the picture.
TEST(SimulatedScene, SideViewShowsTheWholeScrewFromHeadToTail) {
    CSimulatedScene scene(ESceneKind::kThreadSide, 4);
    const cv::Mat frame = scene.Render(0);
    const SPartTruth truth = scene.GetTruth(0);
    const double a = truth.axisAngleDeg * CV_PI / 180;
    const cv::Point2d along(std::cos(a), std::sin(a));
    const auto grey = [&](double distance) {
        const cv::Point2d p = truth.headTopPx + along * distance;
        return frame.at<cv::Vec3b>(static_cast<int>(std::lround(p.y)),
                                   static_cast<int>(std::lround(p.x)))[1];
    };
    EXPECT_GT(grey(-6), 190);                      // backlight before the head's top face
    EXPECT_LT(grey(4), 80);                        // the head
    EXPECT_LT(grey(truth.totalLength.px - 4), 80); // the tail's tip
    EXPECT_GT(grey(truth.totalLength.px + 6), 190);
}

} // namespace
