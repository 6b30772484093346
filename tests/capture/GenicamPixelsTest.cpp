// Conversion of the GenICam pixel formats to the service's B G R picture.
#include "GenicamPixels.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// A mosaic of one flat colour as a camera with the given filter order would deliver it: the
// first row's first two pixels are `first` and `second` ('R', 'G', 'B').
std::vector<unsigned char> Mosaic(char first, char second, const cv::Vec3b& bgr, int width,
                                  int height) {
    // cv::Vec3b holds the colour as B G R, so blue is element 0 and red element 2.
    auto value = [&](char colour) {
        return colour == 'B' ? bgr[0] : colour == 'G' ? bgr[1] : bgr[2];
    };
    // The second row holds the other two: G under R or B, and the missing colour under G.
    const char third = first == 'G' ? (second == 'R' ? 'B' : 'R') : 'G';
    // Starting with R G, the second row becomes G B; starting with G B, it becomes R G. The 2 x 2
    // tile thus has two greens on a diagonal, one red and one blue.
    const char fourth = first == 'G' ? 'G' : (first == 'R' ? 'B' : 'R');
    std::vector<unsigned char> data(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char colour =
                y % 2 == 0 ? (x % 2 == 0 ? first : second) : (x % 2 == 0 ? third : fourth);
            data[static_cast<std::size_t>(y) * width + x] = value(colour);
        }
    }
    return data;
}

TEST(GenicamPixels, EachBayerOrderGivesBackItsFlatColour) {
    // Three different values make a swap of red and blue visible. As the colour is flat,
    // interpolation averages equal samples and the inner pixels must come back exactly.
    const cv::Vec3b colour(30, 90, 200); // B G R
    struct SCase {
        EGenicamPixels pixels;
        char first, second;
    } cases[] = {
        {EGenicamPixels::kBayerRG8, 'R', 'G'},
        {EGenicamPixels::kBayerGR8, 'G', 'R'},
        {EGenicamPixels::kBayerGB8, 'G', 'B'},
        {EGenicamPixels::kBayerBG8, 'B', 'G'},
    };
    for (const SCase& c : cases) {
        const std::vector<unsigned char> data = Mosaic(c.first, c.second, colour, 16, 12);
        cv::Mat bgr(12, 16, CV_8UC3, cv::Scalar::all(0));
        ASSERT_TRUE(ConvertToBgr(c.pixels, data.data(), data.size(), 16, 12, bgr));
        // Inside (the border pixels are interpolated from fewer neighbours).
        EXPECT_EQ(bgr.at<cv::Vec3b>(5, 7), colour) << DescribeGenicamPixels(c.pixels);
        // (5, 7) has an odd row and column, (6, 8) an even row and column, so two different places
        // of the 2 x 2 tile are tested.
        EXPECT_EQ(bgr.at<cv::Vec3b>(6, 8), colour) << DescribeGenicamPixels(c.pixels);
    }
}

TEST(GenicamPixels, MonoRgbAndBgrLandInTheirChannels) {
    const unsigned char mono8[] = {0, 17, 255, 128};
    // Each pair is one sample with its low byte first: 0x00 0x11 is 0x1100 and becomes 17, 0x34
    // 0x80 is 0x8034 and becomes 128. The expected value equals the high byte.
    const unsigned char mono16[] = {0x00, 0x11, 0xFF, 0xFF, 0x34, 0x80, 0x00, 0x00}; // little end
    // The same bytes serve both colour formats: read as RGB, the first pixel 1 2 3 must turn into
    // 3 2 1; read as BGR it stays as it is.
    const unsigned char rgb8[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    struct SCase {
        EGenicamPixels pixels;
        const unsigned char* data;
        std::size_t bytes;
        cv::Vec3b first, second, third;
    } cases[] = {
        {EGenicamPixels::kMono8, mono8, sizeof(mono8), {0, 0, 0}, {17, 17, 17}, {255, 255, 255}},
        {EGenicamPixels::kMono16,
         mono16,
         sizeof(mono16),
         {17, 17, 17},
         {255, 255, 255},
         {128, 128, 128}},
        {EGenicamPixels::kRgb8, rgb8, sizeof(rgb8), {3, 2, 1}, {6, 5, 4}, {9, 8, 7}},
        {EGenicamPixels::kBgr8, rgb8, sizeof(rgb8), {1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
    };
    for (const SCase& c : cases) {
        // No expected channel is 99, so a pixel that was not written cannot pass.
        cv::Mat bgr(2, 2, CV_8UC3, cv::Scalar::all(99));
        ASSERT_TRUE(ConvertToBgr(c.pixels, c.data, c.bytes, 2, 2, bgr))
            << DescribeGenicamPixels(c.pixels);
        EXPECT_EQ(bgr.at<cv::Vec3b>(0, 0), c.first) << DescribeGenicamPixels(c.pixels);
        EXPECT_EQ(bgr.at<cv::Vec3b>(0, 1), c.second) << DescribeGenicamPixels(c.pixels);
        EXPECT_EQ(bgr.at<cv::Vec3b>(1, 0), c.third) << DescribeGenicamPixels(c.pixels);
    }
}

TEST(GenicamPixels, ShortFrameOrWrongTargetIsRefusedAndLeavesTheTarget) {
    // RGB8 at 4 x 4 needs 48 bytes and this has 47. For the 5 x 4 Mono8 case 20 bytes would do, so
    // that one is refused because the target is 4 x 4.
    const std::vector<unsigned char> data(4 * 4 * 3 - 1, 50);
    cv::Mat bgr(4, 4, CV_8UC3, cv::Scalar::all(7));
    EXPECT_FALSE(ConvertToBgr(EGenicamPixels::kRgb8, data.data(), data.size(), 4, 4, bgr));
    EXPECT_FALSE(ConvertToBgr(EGenicamPixels::kMono8, data.data(), data.size(), 5, 4, bgr));
    EXPECT_FALSE(ConvertToBgr(EGenicamPixels::kMono8, nullptr, 16, 4, 4, bgr));
    // The comparison gives a mask that is non-zero where a byte is no longer 7, so a count of 0
    // means that no refused call wrote to the target.
    EXPECT_EQ(cv::countNonZero(bgr.reshape(1) != 7), 0);
}

TEST(GenicamPixels, PfncCodesOfTakenFormatsAreKnownAndPackedOnesAreNot) {
    EXPECT_EQ(GenicamPixelsFromCode(0x01080001), EGenicamPixels::kMono8);
    EXPECT_EQ(GenicamPixelsFromCode(0x01080009), EGenicamPixels::kBayerRG8);
    EXPECT_EQ(GenicamPixelsFromCode(0x02180014), EGenicamPixels::kRgb8);
    EXPECT_EQ(GenicamPixelsFromCode(0x01100007), EGenicamPixels::kMono16);
    // The result tests as false when a code has no format, which keeps an unknown code apart from
    // every real one.
    EXPECT_FALSE(GenicamPixelsFromCode(0x010C0006)); // Mono12Packed
    EXPECT_FALSE(GenicamPixelsFromCode(0));
}

} // namespace
