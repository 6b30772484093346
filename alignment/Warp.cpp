#include "Warp.h"

#include <opencv2/imgproc.hpp>

namespace {
// Pixels the warp takes (even in part: bilinear weights come in steps of 1/1024) from outside
// the live picture fall far below any normalised grey value and are masked out.
constexpr float kOutside = -1.0e6f;
constexpr float kInsideAbove = -100.0f;
} // namespace

void WarpLive(const cv::Mat& live, const SMotion& motion, SWarped& warped) {
    cv::warpAffine(live, warped.image, MotionMatrix(motion, CentreOf(live.size())), live.size(),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                   cv::Scalar(kOutside));
    cv::compare(warped.image, kInsideAbove, warped.mask, cv::CMP_GT);
}

double Correlation(const cv::Mat& target, const SWarped& warped, cv::Mat& product) {
    const cv::Mat& mask = warped.mask;
    cv::Scalar meanT, spreadT, meanL, spreadL;
    cv::meanStdDev(target, meanT, spreadT, mask);
    cv::meanStdDev(warped.image, meanL, spreadL, mask);
    if (spreadT[0] <= 1e-6 || spreadL[0] <= 1e-6) {
        return 0;
    }
    cv::multiply(target, warped.image, product);
    const double meanProduct = cv::mean(product, mask)[0];
    return (meanProduct - meanT[0] * meanL[0]) / (spreadT[0] * spreadL[0]);
}

double Overlap(const SWarped& warped) {
    return warped.mask.empty()
               ? 0
               : double(cv::countNonZero(warped.mask)) / double(warped.mask.total());
}
