#pragma once
// A circle fitted to edge points (least squares on the distances, outliers dropped) and the
// roundness of the points about it.
#include <opencv2/core.hpp>

#include <vector>

struct SCircleFit {
    bool bValid = false;
    cv::Point2d centre;
    double dRadius = 0.0;
    double dRmsPx = 0.0;       // of the inliers' distances to the circle
    std::vector<char> inliers; // per point
    int nInliers = 0;
};

// Needs at least 8 points; outliers (beyond 3 robust deviations, at least 0.5 px) are dropped
// and the circle refitted.
SCircleFit FitCircle(const std::vector<cv::Point2d>& points);

// Largest minus smallest radius of the inliers about the fitted centre, after a low-pass over
// the angle (harmonics up to `maxHarmonic` undulations per turn), so pixel noise does not count
// as form. -1 when the inliers are too few or cover too little of the turn.
double FilteredRoundness(const std::vector<cv::Point2d>& points, const SCircleFit& fit,
                         int maxHarmonic = 15);
