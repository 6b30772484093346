#pragma once
// Measuring the part in front of the cameras now, as the station's inspection would judge it:
// what the teach sheet's "测试" and "校正" use. The sheet gets this interface, never the
// document; the station's implementation is CLiveItemMeasurer. GUI thread only.
#include "InspectedPart.h"
#include "InspectionTypes.h"

#include <array>

struct SLiveMeasurement {
    bool bMeasured = false;   // false: no live pictures came in time, nothing was measured
    SInspectedPart part;      // the checked items judged as the station would
    SInspectionResult result; // what the engine measured (dValuePx: a length in pixels)
};

class CItemMeasurer {
public:
    virtual ~CItemMeasurer() = default;
    // Measures the latest live pictures with `items` (the teach page's values, saved or not);
    // the regions and the head pattern are the product's stored ones. Returns within a few
    // frame periods.
    virtual SLiveMeasurement
    MeasureLive(const std::array<SItemSetting, kInspectItemCount>& items) = 0;
};
