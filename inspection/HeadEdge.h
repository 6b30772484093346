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
// the outermost strong grey step is taken and placed where the grey crosses half-way between
// its two sides. Not found: the region is empty or outside the picture, too few rays found a
// step, or the steps do not lie on a circle.
SHeadEdge FindHeadEdge(const cv::Mat& grey, const SCircleRegion& c0);
