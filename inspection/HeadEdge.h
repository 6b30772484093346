#pragma once
// The head's outer edge in the top view: edge points on rays through the band around the C0
// circle, a circle fitted to them and their roundness.
#include "CircleFit.h"
#include "InspectionTypes.h"

#include <string>
#include <vector>

struct SHeadEdge {
    bool bFound = false;
    std::string strWhy; // when not found
    SCircleFit circle;
    std::vector<cv::Point2d> points; // one per ray that found the edge
    double dRoundnessPx = -1.0;      // FilteredRoundness of the points
};

// The band reaches 30 % of the C0 radius (at least 12 px) inside and outside it. On each ray
// the outermost step whose smoothed derivative passes a threshold set by the frame's own noise
// and by the typical ray's strongest step is taken, and placed at the peak of a narrow
// derivative (no grey level is read, so uneven light and the rim's shading do not move it).
// The circle's centre is fitted to those points; its radius is the peak of the mean radial
// profile's derivative about that centre, where the rays' noise averages out.
// Not found: the region is empty or outside the picture, too few rays found a step, or the
// steps do not lie on a circle (robustly fitted: see FitCircle).
SHeadEdge FindHeadEdge(const cv::Mat& grey, const SCircleRegion& c0);
