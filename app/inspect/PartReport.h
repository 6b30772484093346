#pragma once
// The engine's result turned into the part the station reports upwards.
#include "InspectedPart.h"
#include "InspectionTypes.h"

// Fills the judged fields of `part` (presence, items, camera and part verdicts, time) from
// `result` of the engine run on `input`. The caller has filled time, product, operator,
// trigger and frames.
void FillInspectedPart(const SInspectionInput& input, const SInspectionResult& result,
                       SInspectedPart& part);
// A part whose inspection did not finish in time: every camera with checked items NG.
void FillTimedOutPart(const SInspectionInput& input, SInspectedPart& part);
