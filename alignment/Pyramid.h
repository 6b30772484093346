#pragma once
// The grey, brightness-normalised levels a picture is compared on.
#include <opencv2/core.hpp>
#include <vector>

struct SPyramidLevel {
    cv::Mat image;                 // CV_32F, zero mean and unit spread over the whole picture
    double scaleX = 1, scaleY = 1; // full-size pixels per pixel of this level
};

// Level 0 is the picture itself; each further level halves it until the longer side is at
// most coarseSidePx (at least 32 pixels remain on the shorter side). Levels below
// firstLevel stay empty (but keep their scale), so a full-size copy is only made when asked.
// Returns no levels for another type than 8-bit grey or BGR, an empty picture or one without
// contrast (spread below about one grey level).
std::vector<SPyramidLevel> BuildPyramid(const cv::Mat& picture, int coarseSidePx, int firstLevel);
