#pragma once
// The rigid motion the estimator works with internally, in the pixels of one pyramid level:
// live(R(p - c) + c + (dx, dy)) = target(p), c the level's centre, R turning by angleRad
// counter-clockwise on screen.
#include <opencv2/core.hpp>

struct SMotion {
    double angleRad = 0;
    double dx = 0;
    double dy = 0;
};

// The centre the motion turns about: the middle between the first and the last pixel.
inline cv::Point2d CentreOf(cv::Size size) {
    return {(size.width - 1) * 0.5, (size.height - 1) * 0.5};
}

// The 2 x 3 matrix that maps target coordinates to live coordinates (for cv::warpAffine with
// WARP_INVERSE_MAP, which then samples the live picture at the target's pixels).
cv::Matx23d MotionMatrix(const SMotion& motion, cv::Point2d centre);

// The motion of a matrix made by MotionMatrix (or a product of them).
SMotion MotionOf(const cv::Matx23d& matrix, cv::Point2d centre);
