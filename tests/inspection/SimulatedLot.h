#pragma once
// Simulated parts for the inspection tests: the pictures of a part of the simulated lot, the
// product regions that hold every part of it, and an input with every item checked.
#include "InspectionTypes.h"
#include "SimulatedPart.h"

struct SLotPart {
    SPartTruth truth;
    cv::Mat head, side; // with the cameras' noise (options.dNoise when above 0)
};

// The options' optics, turns and recess shapes all come through: e.g. a blurred, noisy lot of
// square recesses turned at random is
//   SPartOptions o; o.dBlur = 1.8; o.dNoise = 8; o.recess = ERecessShape::kSquare;
//   o.bRecessTurnFree = true;
SLotPart DrawLotPart(std::uint32_t seed, std::int64_t number, const SPartOptions& options);

// Regions for the simulated views (see SimulatedPart.h for where the parts lie).
SInspectRegions LotRegions();

// The head pattern taught from the noise-free head view of the first part of `seed` drawn
// with `options` (its recess shape, turn and optics; a good part unless the options' defect
// rate is 1).
SHeadPatternInput LotPattern(std::uint32_t seed, double minScore,
                             const SPartOptions& options = SPartOptions());

// The true value of the items that have one, in the item's unit at 0.02 mm/px; NaN otherwise.
double TrueItemValue(const SPartTruth& truth, EInspectItem item);

// Every item checked, limits wide open, pixel size `pixelSize` on every length item.
SInspectionInput CheckEverything(const SLotPart& part, double pixelSize);
