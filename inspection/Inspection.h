#pragma once
// The inspection engine: measures the checked items of one part on its two frames and judges
// them. Stateless and thread-safe (each call works on its own data); any thread may call it.
// Bad input never throws: it gives per-item errors or "no part".
#include "InspectionTypes.h"

SInspectionResult Inspect(const SInspectionInput& input);

// The engine's parameters that are not product settings (fixed, shown for the tests).
constexpr double kBlemishMinStepGrey = 24.0;      // grey step from the surrounding ring
constexpr double kBlemishMinShareOfHead = 0.0004; // of the head's area, and at least 6 px
