// The estimator's own pixel kernels against OpenCV's reference operations: the warp against
// cv::warpAffine, the neighbourhood mean against cv::blur. Odd sizes make the vector loops leave
// tails; motions that reach past the edges exercise the row spans.
#include "Motion.h"
#include "Neighbourhood.h"
#include "Warp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// Runs WarpLiveError and MeanAbsNeighbourhood on reproducible smooth random pictures and compares
// them with OpenCV pixel by pixel. The warp test also works out each sample position from the
// motion matrix, so that the mask, the error picture and the covered count are checked against
// geometry as well as against each other.
constexpr double kPi = 3.14159265358979323846;

// The blur keeps neighbouring values close, so a small difference in sample position changes the
// interpolated value only a little. Values are signed, spread around zero.
cv::Mat SmoothRandom(cv::Size size, int seed) {
    cv::Mat picture(size, CV_32F);
    cv::RNG(seed).fill(picture, cv::RNG::NORMAL, 0, 1);
    cv::GaussianBlur(picture, picture, cv::Size(0, 0), 1.5);
    return picture;
}

TEST(WarpKernel, WarpAgreesWithOpenCvAndMasksWhatFallsOutside) {
    const struct {
        const char* name;
        cv::Size size;
        double angleDeg, dx, dy;
    } cases[] = {
        {"no motion", {37, 33}, 0, 0, 0},
        {"sub-pixel shift", {80, 60}, 0, 0.37, -0.81},
        {"turn and shift", {161, 121}, 7.5, 3.25, -2.5},
        {"half turn", {80, 60}, 180, 0, 0},
        {"far turn, mostly outside", {83, 61}, -63, 40, 25},
        {"entirely outside", {80, 60}, 0, 500, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Different seeds keep the error picture from being zero throughout even when there is no
        // motion, so a missing subtraction would show.
        const cv::Mat live = SmoothRandom(c.size, 3), target = SmoothRandom(c.size, 4);
        const SMotion motion{c.angleDeg * kPi / 180, c.dx, c.dy};
        // Maps a target pixel to its place in the live picture, hence WARP_INVERSE_MAP below and
        // the direct use for sx and sy.
        const cv::Matx23d m = MotionMatrix(motion, CentreOf(c.size));
        cv::Mat reference;
        cv::warpAffine(live, reference, m, c.size, cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                       cv::BORDER_CONSTANT, cv::Scalar(0));
        SWarped warped;
        cv::Mat error;
        WarpLiveError(live, motion, target, warped, &error);
        EXPECT_EQ(warped.covered, cv::countNonZero(warped.mask));
        int inside = 0;
        for (int y = 0; y < c.size.height; ++y) {
            for (int x = 0; x < c.size.width; ++x) {
                const double sx = m(0, 0) * x + m(0, 1) * y + m(0, 2);
                const double sy = m(1, 0) * x + m(1, 1) * y + m(1, 2);
                const bool bMasked = warped.mask.at<uchar>(y, x) != 0;
                // Clearly inside or outside the live picture: the mask must say so.
                const double margin = 1e-3;
                // Positions within the margin of an edge count as neither inside nor outside, so
                // rounding may decide them either way. Without motion, column 0 gives sx = 0,
                // which is such a case.
                const bool bInside = sx >= margin && sy >= margin &&
                                     sx <= c.size.width - 1 - margin &&
                                     sy <= c.size.height - 1 - margin;
                const bool bOutside = sx < -margin || sy < -margin ||
                                      sx > c.size.width - 1 + margin ||
                                      sy > c.size.height - 1 + margin;
                ASSERT_FALSE(bInside && !bMasked) << "at " << x << ", " << y;
                ASSERT_FALSE(bOutside && bMasked) << "at " << x << ", " << y;
                // Uncovered pixels must carry an error of exactly zero, and their image value is
                // not compared.
                if (!bMasked) {
                    ASSERT_EQ(error.at<float>(y, x), 0.0f) << "at " << x << ", " << y;
                    continue;
                }
                ++inside;
                // OpenCV rounds sample positions to 1/32 pixel; this warp does not.
                ASSERT_NEAR(warped.image.at<float>(y, x), reference.at<float>(y, x), 0.02)
                    << "at " << x << ", " << y;
                ASSERT_FLOAT_EQ(error.at<float>(y, x),
                                warped.image.at<float>(y, x) - target.at<float>(y, x))
                    << "at " << x << ", " << y;
            }
        }
        // For the 500 pixel shift of an 80 pixel wide picture both counts must be 0.
        EXPECT_EQ(inside, warped.covered);
    }
}

TEST(WarpKernel, NeighbourhoodMeanIsTheBoxMeanOfTheAbsoluteValues) {
    // 3 x 3 is smaller than the 5 x 5 window: at column 0 the window reaches column -2, which
    // reflects to column 2, the last one.
    for (const cv::Size size : {cv::Size(3, 3), cv::Size(37, 33), cv::Size(160, 120)}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        const cv::Mat in = SmoothRandom(size, 7);
        cv::Mat expected;
        // Absolute values are taken before averaging; otherwise positive and negative neighbours
        // would cancel.
        cv::blur(cv::abs(in), expected, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
        cv::Mat out;
        MeanAbsNeighbourhood(in, out);
        ASSERT_EQ(out.size(), size);
        ASSERT_EQ(out.type(), CV_32F);
        // NORM_INF is the largest single difference, so one wrong border or tail pixel is enough
        // to fail.
        EXPECT_LT(cv::norm(out, expected, cv::NORM_INF), 1e-5);
    }
}

} // namespace
