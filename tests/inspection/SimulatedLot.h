#pragma once
// Simulated parts for the inspection tests: the pictures of a part of the simulated lot, the
// product regions that hold every part of it, and an input with every item checked.
#include "InspectionTypes.h"
#include "SimulatedPart.h"

struct SLotPart {
    SPartTruth truth;
    cv::Mat head, side; // with the cameras' noise
};

SLotPart DrawLotPart(std::uint32_t seed, std::int64_t number, const SPartOptions& options);

// Regions for the simulated views (see SimulatedPart.h for where the parts lie).
SInspectRegions LotRegions();

// The head pattern taught from the noise-free head view of the first good part of `seed`.
SHeadPatternInput LotPattern(std::uint32_t seed, double minScore);

// Every item checked, limits wide open, pixel size `pixelSize` on every length item.
SInspectionInput CheckEverything(const SLotPart& part, double pixelSize);
