#include "LayoutTable.h"

namespace {

constexpr EGridShare kNone = EGridShare::kUntouched;
constexpr EGridShare kWhole = EGridShare::kWhole;
constexpr EGridShare kHalf = EGridShare::kHalf;
constexpr SLayoutSlot kCcd1Slot{1, 0, 1};
constexpr SLayoutSlot kCcd2Slot{2, 1, 2};
constexpr SLayoutSlot kCcd3Slot{3, 2, 3};

// The shown views start at 1:1, a single view at 2:1 (one step in from 1); beside the results
// view they start at the zoom that fits the screen.
const SLayoutRow kRows[] = {
    {DisplayMode::LeftRight,
     {false, true, false, {kWhole, kNone}, {kNone, kHalf, kNone}},
     {{1, 0, false}, {2, 0, false}},
     {kCcd1Slot, kCcd2Slot},
     3},
    {DisplayMode::OnlyLeft,
     {true, false, false, {kWhole, kNone}, {kNone, kWhole, kNone}},
     {{1, 1, false}, {}},
     {kCcd1Slot, kCcd2Slot},
     3},
    {DisplayMode::OnlyRight,
     {true, false, false, {kWhole, kNone}, {kNone, kNone, kWhole}},
     {{2, 1, false}, {}},
     {kCcd1Slot, kCcd2Slot},
     3},
    {DisplayMode::UpDown,
     {false, true, false, {kHalf, kHalf}, {kNone, kWhole, kNone}},
     {{1, 0, false}, {3, 0, false}},
     {kCcd1Slot, kCcd3Slot},
     2},
    {DisplayMode::ResultsView,
     {true, true, true, {kWhole, kNone}, {kNone, kHalf, kHalf}},
     {{1, 0, true}, {2, 0, true}},
     {kCcd1Slot, kCcd2Slot},
     3},
};

} // namespace

const SLayoutRow& LayoutRow(DisplayMode mode) {
    for (const SLayoutRow& row : kRows)
        if (row.eMode == mode)
            return row;
    return kRows[0];
}
