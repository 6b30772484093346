#pragma once
// The inspection engine: measures the checked items of one part on its two frames and judges
// them. Thread-safe: each call works on its own data, apart from the head pattern's recess,
// which is prepared once per pattern and kept (under a lock) for the parts after; any thread may
// call it.
// Bad input never throws: it gives per-item errors or "no part"; regions of any size cost no
// more than regions as large as the picture.
#include "InspectionTypes.h"

SInspectionResult Inspect(const SInspectionInput& input);

// The result of an inspection that could not run: every checked item an error for `why`
// (the part counted as present, so it is rejected, not taken for an empty place).
SInspectionResult FailedInspection(const SInspectionInput& input, const std::string& why);

// Region numbers beyond this (pixels) are cut to it before anything is measured: no picture is
// this large, and sums of such numbers stay far inside the int range.
constexpr double kMaxRegionCoordinate = 1 << 24;

// The engine's parameters that are not product settings (fixed, shown for the tests).
constexpr double kBlemishMinStepGrey = 24.0;      // grey step from the surrounding ring
constexpr double kBlemishMinShareOfHead = 0.0004; // of the head's area, and at least 6 px
