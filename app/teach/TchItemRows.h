#pragma once
// The item rows of the teach pages of CCD1, CCD2 and CCD3: which columns each item shows.
#include "InspectionItem.h"

#include <cstdint>
#include <vector>

// Columns of an item row after its check box, in screen order.
enum TchColumn : std::uint8_t {
    kColMin = 1,     // "最小值", MinValue
    kColMax = 2,     // "最大值", MaxValue
    kColOffset = 4,  // "修正", OffsetValue
    kColScore = 8,   // "检测成绩", never filled
    kColActual = 16, // "实际尺寸", never filled
    kColScale = 32,  // "图素尺寸", ScaleValue
    kColAll = 63,
};

struct TchItemRow {
    ItemId id;
    const char* name;  // display name, marked for translation in context "CTchItemPage"
    std::uint8_t cols; // TchColumn bits
    bool subItem;      // shown indented under the row before
    bool disabled;     // check box and columns disabled ("表面检查2")
};

// The rows of the page of camera 0, 1 or 2, in table order; empty for other cameras.
const std::vector<TchItemRow>& TchItemRows(int camera);

// The permanently disabled rows beside CCD1's items (no data).
const std::vector<const char*>& TchSpareRows();
