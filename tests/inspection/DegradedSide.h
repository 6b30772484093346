#pragma once
// Side views as a real camera gives them: the simulated side view of a part turned to a chosen
// axis angle, then lit unevenly, blurred by the optics and noisy at the sensor.
#include "SimulatedPart.h"

#include <opencv2/core.hpp>

#include <cstdint>

struct SSideCondition {
    const char* pszName;
    double dBlurSigma = 0;     // optics, px
    double dNoiseSigma = 0;    // sensor, grey levels
    double dGradientShare = 0; // light from (1 - g) to (1 + g) across the picture, any direction
};

// How a part is turned in the side view: at a fixed angle, or as the simulator draws it.
struct SSideAngle {
    const char* pszName;
    bool bFixed = true;
    double dDeg = 0;
};

// The truth of part `number` of `seed` (good or with a defect, as `options` say) at the angle.
SPartTruth SideTruth(std::uint32_t seed, std::int64_t number, const SPartOptions& options,
                     const SSideAngle& angle);

// The 8-bit grey side view of `truth` under `condition`; the same seed gives the same pixels.
cv::Mat DegradedSideView(const SPartTruth& truth, const SSideCondition& condition,
                         std::uint64_t seed);
