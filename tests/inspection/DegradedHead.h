#pragma once
// The head view as a real camera would give it: the noise-free simulated view blurred, lit
// unevenly, with sensor noise, and optionally turned about the head's centre (the recess with
// it), as an 8-bit grey picture. Deterministic for its seed.
#include "InspectionTypes.h"
#include "SimulatedPart.h"

#include <opencv2/core.hpp>

struct SHeadOptics {
    const char* pszName = "clean";
    double dBlurSigmaPx = 0.0;   // Gaussian blur of the optics
    double dNoiseGrey = 0.0;     // Gaussian sensor noise, standard deviation
    double dGradientShare = 0.0; // light falls from +share to -share across the head
};

cv::Mat DegradedHeadView(const SPartTruth& truth, const SHeadOptics& optics, double turnDeg,
                         std::uint64_t seed);

// The head pattern as the station teaches it: from the first good part of `seed` seen through
// the same optics (a 320 x 320 grey cut about its head).
SHeadPatternInput PatternThrough(const SHeadOptics& optics, std::uint32_t seed, double minScore);
