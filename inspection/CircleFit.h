#pragma once
// A circle fitted to edge points (robust start, outliers dropped, least squares on the distances)
// and the roundness of the points about it.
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

// Needs at least 8 points (in order round the turn). Started from the circle through three
// points that most points lie near and refined with Tukey's biweight, so a third of the points
// off the circle on one side do not move it; then the inliers (within 3 robust deviations, at
// least 0.5 px) are fitted by least squares.
SCircleFit FitCircle(const std::vector<cv::Point2d>& points);

// Largest minus smallest radius of the inliers about the fitted centre, after a low-pass over
// the angle (harmonics up to `maxHarmonic` undulations per turn, each kept only where it stands
// clearly above the points' noise), so pixel noise does not count as form. -1 when the inliers are
// too few or cover too little of the turn.
double FilteredRoundness(const std::vector<cv::Point2d>& points, const SCircleFit& fit,
                         int maxHarmonic = 15);
