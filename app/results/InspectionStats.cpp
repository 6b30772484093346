/*
 * Adds up inspected parts per camera and per checked item. A part counts once for each camera that
 * inspected it, as good or as failed, and a time-out is counted on top of that.
 */
#include "InspectionStats.h"

void CInspectionStats::Add(const SInspectedPart& part) {
    if (!part.bPartPresent)
        return;
    for (int c = 0; c < 3; ++c) {
        if (!part.bCameraInspected[c])
            continue;
        SCameraCounts& counts = m_cameras[c];
        counts.dLastMs = part.bTimedOut ? 0.0 : part.dInspectMs;
        ++counts.nTotal;
        ++(part.bCameraOk[c] ? counts.nGood : counts.nFailed);
        if (part.bTimedOut)
            ++counts.nTimedOut;
    }
    for (const SInspectedItem& item : part.items) {
        // Creates a zeroed entry on first sight, even for a pass; Item() looks up with find, so
        // reading adds none.
        SItemCounts& counts = m_items[item.nItemId];
        switch (item.eVerdict) {
        case EItemVerdict::kTooSmall:
            ++counts.nTooSmall;
            break;
        case EItemVerdict::kTooLarge:
            ++counts.nTooLarge;
            break;
        case EItemVerdict::kError:
            ++counts.nError;
            break;
        case EItemVerdict::kPass:
            break;
        }
    }
}

SItemCounts CInspectionStats::Item(int itemId) const {
    const auto it = m_items.find(itemId);
    return it == m_items.end() ? SItemCounts() : it->second;
}
