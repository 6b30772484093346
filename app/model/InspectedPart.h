#pragma once
// One inspected part as the station reports it upwards (results view, part log, plant
// messages): what was judged, on which frames, by whom, with the limits that held then. A plain
// value, copied across threads; the inspection runner fills it, its readers only read it.
#include <cstdint>
#include <string>
#include <vector>

// A judged part is taken for the one under the cameras this long; after it (or once the next
// trigger comes or the targets are released) what is shown of it is marked as old.
constexpr int kPartFreshMs = 3000;

enum class EItemVerdict { kPass, kTooSmall, kTooLarge, kError };

struct SInspectedItem {
    int nItemId = 0;         // 1..15, the item's number in the product's item table
    std::string strName;     // the item's stored (Chinese) name, e.g. "头径尺寸"
    int nCamera = 0;         // 0 = CCD1 (head view), 1 = CCD2 rectangle, 2 = CCD3 rectangle
    double dValue = 0;       // measured value in the item's unit; meaningless for kError
    bool bHasMin = false;    // the limits that held when the part was judged
    bool bHasMax = false;
    double dMin = 0;
    double dMax = 0;
    EItemVerdict eVerdict = EItemVerdict::kPass;
    std::string strReason;   // short reason for kError, empty otherwise
};

struct SInspectedPart {
    std::int64_t nTimeMs = 0;      // wall clock, milliseconds since the epoch, at the trigger
    std::string strProduct;        // CurrentProduct Name
    std::string strOperator;       // the logged-in operator, empty when nobody is
    std::string strTrigger;        // "lock", "input:N", "every:MS", "manual"
    std::int64_t nFrame[2] = {0, 0};      // frame counters of the frames judged (0 = none)
    std::int64_t nPartNumber[2] = {0, 0}; // simulated part number of those frames (0 = none)
    bool bPartPresent = true;      // false: the head pattern was not found, nothing was judged
    bool bTimedOut = false;        // the inspection took longer than its time-out (counts NG)
    bool bPartOk = false;          // every checked item passed (false when timed out)
    bool bCameraOk[3] = {true, true, true}; // per CCD1..CCD3: every checked item of it passed
    bool bCameraInspected[3] = {false, false, false}; // the camera has checked items
    double dInspectMs = 0;         // time the engine took
    std::vector<SInspectedItem> items; // the checked items, in item-table order
};
