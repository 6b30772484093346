#pragma once
// Where the taught head pattern lies in a picture and how well it fits there: the normalised
// grey correlation (0..100) at the best whole-pixel place, found coarse to fine over a pyramid.
#include <opencv2/core.hpp>

struct SPatternMatch {
    bool bValid = false; // the picture could be searched (both grey, picture not smaller)
    double dScore = 0.0; // 0..100 at the best place
    cv::Point topLeft;   // of the pattern in the picture
};

// Both 8-bit grey. A pattern larger than the picture, smaller than 4 x 4 or of one grey only
// gives an invalid match.
SPatternMatch FindHeadPattern(const cv::Mat& picture, const cv::Mat& pattern);

// Normalised correlation (-1..1) of the pattern with the picture's area at topLeft; 0 when
// either is flat or the area leaves the picture.
double CorrelationAt(const cv::Mat& picture, const cv::Mat& pattern, cv::Point topLeft);
