#pragma once
// The mean absolute value over each pixel's 5 x 5 neighbourhood, the picture's edges mirrored
// (without repeating the edge pixel, as cv::blur does). One pass instead of an absolute-value
// pass and a general box filter.
#include <opencv2/core.hpp>

// `in` is CV_32F, at least 3 x 3; `out` (CV_32F, same size) keeps its memory from call to call
// and must not share it with `in`.
void MeanAbsNeighbourhood(const cv::Mat& in, cv::Mat& out);
