#pragma once
// The two halves of the engine: the head frame's items and the side frame's items. Each fills
// the results of the checked items of its cameras with a value (or an error) and geometry;
// judging is left to the caller.
#include "InspectionTypes.h"
#include "PatternSearch.h"

using ItemResults = std::array<SItemResult, kInspectItemCount>;

void MeasureHeadItems(const SInspectionInput& input, const cv::Mat& headGrey,
                      const SPatternMatch& match, ItemResults& results);
void MeasureSideItems(const SInspectionInput& input, ItemResults& results);

inline bool IsChecked(const SInspectionInput& input, EInspectItem item) {
    return item != EInspectItem::kSurface2 && input.items[static_cast<int>(item)].bCheck;
}
