#pragma once
// Refinement of a motion guess on one pyramid level by Gauss-Newton steps (inverse
// compositional: the target's gradients are computed once, each step warps only the live
// picture), and the normalised correlation of the aligned pair as confidence.
#include "Motion.h"
#include "Warp.h"

#include <opencv2/core.hpp>

// What one target level needs for the steps: the picture, its centre and the three images of
// how each pixel changes with the turn and the two shifts.
struct SRefineLevel {
    cv::Mat image;
    cv::Point2d centre;
    cv::Mat byAngle, byX, byY; // CV_32F
};

SRefineLevel PrepareRefineLevel(const cv::Mat& target);

// Buffers the steps reuse from call to call (fresh large buffers cost a page fault each time
// they are touched). One per pyramid level; one thread at a time.
struct SRefineScratch {
    SWarped warped;
    cv::Mat error, moved, keep, hessianMask;
};

struct SRefineResult {
    SMotion motion;
    bool bConverged = false;
    double correlation = 0; // normalised correlation over the overlap, -1..1
    double overlap = 0;     // share of the target's pixels that the live picture covers
};

// Steps until one moves by less than donePx (or maxSteps were made). With `stayed` (see
// StayedDifference), each step leaves out the pixels that the motion explains worse than no
// motion at all: what stayed put (the background under a moving part, an overlay burnt into
// the picture) does not pull the part's motion towards zero; when nearly nothing moved the
// whole picture counts. Correlation and overlap (both over all the pixels the live picture
// covers) are only measured when bMeasure is set. A motion that becomes unusable (no texture,
// numbers running away) gives a result with correlation 0.
SRefineResult RefineMotion(const SRefineLevel& target, const cv::Mat& live, SMotion motion,
                           int maxSteps, double donePx, bool bMeasure, const cv::Mat& stayed,
                           SRefineScratch& scratch);

// How much each pixel's neighbourhood differs between the target and the unmoved live picture.
cv::Mat StayedDifference(const SRefineLevel& target, const cv::Mat& live);
