/*
 * Scores candidate motions against one target: the constructor prepares the smoothed target and
 * the unmoved difference once, and each call of Of warps, smooths and compares. Calls share the
 * member buffers, so they must not overlap.
 */
#include "Misfit.h"

#include "Neighbourhood.h"

#include <opencv2/imgproc.hpp>

namespace {
// Smoothing before the comparison.
constexpr double kSmoothPx = 1.0;

void Smooth(const cv::Mat& in, cv::Mat& out) {
    cv::GaussianBlur(in, out, cv::Size(0, 0), kSmoothPx, kSmoothPx, cv::BORDER_REPLICATE);
}
} // namespace

CMisfit::CMisfit(const cv::Mat& target, const cv::Mat& live) : m_target(target), m_live(live) {
    Smooth(target, m_targetSmooth);
    Smooth(live, m_smooth);
    cv::subtract(m_smooth, m_targetSmooth, m_smooth);
    MeanAbsNeighbourhood(m_smooth, m_stayed);
}

double CMisfit::Of(const SMotion& motion) {
    WarpLive(m_live, motion, m_warped);
    cv::bitwise_not(m_warped.mask, m_outside);
    m_target.copyTo(m_warped.image, m_outside); // no difference there before smoothing
    Smooth(m_warped.image, m_smooth);
    cv::subtract(m_smooth, m_targetSmooth, m_smooth);
    MeanAbsNeighbourhood(m_smooth, m_difference);
    // The blur carries differences across the mask's edge; this makes the minimum below yield
    // m_stayed there.
    m_stayed.copyTo(m_difference, m_outside);
    cv::min(m_difference, m_stayed, m_difference);
    return cv::mean(m_difference)[0];
}
