#pragma once
// The recess (the driver's hole) of the head: where it lies, how it compares with the taught
// pattern's recess (broken pin) and how much of it is filled (plugged).
#include "CircleFit.h"
#include "InspectionTypes.h"

#include <algorithm>
#include <string>

struct SRecess {
    bool bFound = false;
    bool bSearched = false; // the region lay in the picture (a recess not found is then missing)
    std::string strWhy;
    cv::Point2d centre;                // darkness-weighted centroid, picture pixels
    double dAreaPx = 0.0;              // of the dark pixels
    double dExtentPx = 0.0;            // farthest dark pixel from the centre
    double dGyrationPx = 0.0;          // darkness-weighted RMS distance from the centre (its size)
    double dDark = 0.0, dBright = 0.0; // grey of the recess and of the surface around it
    cv::Rect box;                      // of the search area in the picture
    cv::Mat darkMask;                  // 255 = recess, in box coordinates (holes filled)
};

// 0 (surface) .. 1 (recess) from the grey value, between the recess's and the surface's grey.
inline float RecessDarkness(float grey, float dark, float bright) {
    return std::clamp((bright - grey) / std::max(1.0f, bright - dark), 0.0f, 1.0f);
}

// Dark pixels in circle C1 (and inside the head circle when given, so the background beside
// the head is never taken). The recess must be clearly darker than its surroundings; parts of
// it split by a plug are taken together, small dark specks are not.
SRecess FindRecess(const cv::Mat& grey, const SCircleRegion& c1, const SCircleFit* head);

struct SRecessComparison {
    bool bValid = false;
    std::string strWhy;
    double dCorrelation = 0.0;   // -1..1, best over the turn
    double dTurnDeg = 0.0;       // of the live recess against the pattern's
    double dFilledPercent = 0.0; // of the pattern's recess area that is not dark in the picture
};

// Compares the live recess with the pattern's. `patternAt` is the pattern's top-left in the
// picture; the pattern's own recess is looked for around the same place. The live recess may
// be missing (fully plugged): the comparison then still runs around the pattern's recess.
SRecessComparison CompareRecess(const cv::Mat& grey, const SRecess& live, const SCircleFit& head,
                                const cv::Mat& pattern, cv::Point patternAt,
                                const SCircleRegion& c1);

// Filled share (percent) of the live recess's own outline, for when no pattern is taught: the
// dark parts with their enclosed holes are the outline; what is not dark inside is filled.
double FilledShareOfOutline(const cv::Mat& grey, const SRecess& live);
