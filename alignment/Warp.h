#pragma once
// The live picture brought back onto the target's pixels by a motion, and how well the two
// then agree.
#include "Motion.h"

#include <opencv2/core.hpp>

struct SWarped {
    cv::Mat image; // CV_32F, the live picture sampled at the target's pixels (0 where not covered)
    cv::Mat mask;  // CV_8U, 255 where the live picture covers the target's pixel
    int covered = 0; // pixels set in the mask
};

// `live` is CV_32F. Bilinear; a target pixel is covered when all of its sample lies within the
// live picture. Writes into `warped`'s buffers, which keep their memory from call to call.
void WarpLive(const cv::Mat& live, const SMotion& motion, SWarped& warped);

// WarpLive, and with `error` the difference warped - target (CV_32F, same size) where the live
// picture covers the target's pixel, 0 elsewhere.
void WarpLiveError(const cv::Mat& live, const SMotion& motion, const cv::Mat& target,
                   SWarped& warped, cv::Mat* error);

// Normalised correlation (-1..1) of the target and the warped live picture over its mask; 0
// when either has no spread there. The mask and `covered` must be as the warp left them.
double Correlation(const cv::Mat& target, const SWarped& warped);

// Share of the target's pixels that the warped live picture covers.
double Overlap(const SWarped& warped);
