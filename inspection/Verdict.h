#pragma once
// Turning a measurement into an item's value and verdict.
#include "InspectItems.h"

// Sets the result's value from a measurement: a length in pixels becomes pixels x pixel size
// (+ the item's correction when the pixel size is its own); other units are taken as they are.
// An unusable pixel size (<= 0, not finite) or a value that is not finite gives an error.
void SetMeasuredValue(const SItemRule& rule,
                      const std::array<SItemSetting, kInspectItemCount>& settings, double measured,
                      SItemResult& result);

// Judges a result that holds a value: min <= value <= max, value <= max or value >= min as the
// item stores them; a check-only item passes with a count of 0. Limits that are not finite, or
// a minimum above the maximum, give an error. A result already in error stays so.
void JudgeValue(const SItemRule& rule, const SItemSetting& setting, SItemResult& result);

// Marks the result as an error with the reason and no value.
void SetError(SItemResult& result, const std::string& reason);
