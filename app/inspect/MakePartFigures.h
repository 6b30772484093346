#pragma once
// The live views' figures of an inspected part, made from what the engine measured.
#include "InspectedPart.h"
#include "InspectionTypes.h"
#include "PartFigures.h"

// The figures of `part` (as FillInspectedPart made it from `result`): one per checked item,
// green or red by the item's verdict. A part not present or timed out gives only its mark.
SPartFigures MakePartFigures(const SInspectedPart& part, const SInspectionResult& result);
