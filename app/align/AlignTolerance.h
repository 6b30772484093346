#pragma once
// How close a live part must lie to its target to count as aligned: "[Align] ToleranceXY"
// (pixels) and "ToleranceAngle" (degrees) in "Data/setup.ini".
#include "Alignment.h"

struct SAlignTolerance {
    double xyPx = 2.0;
    double angleDeg = 0.5;
};

// Reads both keys. A missing file or key, or a value that is not one positive finite number
// (text around it, "0", "-1", "nan"), gives that key's default.
SAlignTolerance ReadAlignTolerance();

// True for a valid estimate whose |dx|, |dy| and |angle| are all within the tolerance.
bool IsWithinTolerance(const SAlignment& estimate, const SAlignTolerance& tolerance);
