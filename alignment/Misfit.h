#pragma once
// How badly a motion explains a live picture in which part of the scene may have stayed put
// (the background under a moving part): each neighbourhood counts with the smaller of its
// differences after the motion and without it. Motions that place a part equally well (a
// symmetric part turned by its symmetry) score alike, whatever they make of the background.
#include "Motion.h"
#include "Warp.h"

#include <opencv2/core.hpp>

class CMisfit {
public:
    // One pyramid level of the target and the live picture (CV_32F, same size); both are kept
    // by reference and must outlive this object.
    CMisfit(const cv::Mat& target, const cv::Mat& live);

    // Mean over the target's pixels, 0 for a perfect fit. Pixels the moved live picture does not
    // cover count as stayed. The pictures are smoothed first, so a motion that needs more
    // interpolation (which smooths the live picture) is not judged worse for that alone.
    double Of(const SMotion& motion);

private:
    const cv::Mat& m_target;
    const cv::Mat& m_live;
    cv::Mat m_targetSmooth, m_stayed;
    SWarped m_warped;
    cv::Mat m_outside, m_smooth, m_difference;
};
