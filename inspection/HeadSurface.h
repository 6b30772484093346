#pragma once
// The head's surface inside its edge, recess left out: mean grey (plating) and blemishes.
#include "CircleFit.h"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

struct SBlemish {
    cv::Point2d centre;
    double dAreaPx = 0.0;
    double dRadiusPx = 0.0; // of a disc of the same area, for drawing
};

struct SHeadSurface {
    bool bValid = false;
    std::string strWhy;
    double dMeanGrey = 0.0;
    std::vector<SBlemish> blemishes;
};

// `exclude` (may be empty) is a mask of the recess in `excludeBox` coordinates, already grown
// by the margin wanted around it. Blemishes are looked for on the disc 3 px inside the fitted
// edge; the plating grey is the mean over the inner 80 % of the radius, blemishes grown by
// 4 px left out as well. Grey that changes with the radius (a dome's shading,
// rings) is the head's look; a blemish is a connected spot that departs from the ring's grey by
// at least `minStepGrey` over at least `minAreaPx` pixels.
SHeadSurface InspectHeadSurface(const cv::Mat& grey, const SCircleFit& head, const cv::Mat& exclude,
                                const cv::Rect& excludeBox, double minStepGrey, double minAreaPx);
