#pragma once
// The counts the results view shows, per camera and per checked item, from the inspected parts.
// Plain values, so tests check them without widgets.
#include "InspectedPart.h"

#include <array>
#include <cstdint>
#include <map>

struct SCameraCounts {
    double dLastMs = 0; // the last inspection's time (0 for a time-out)
    std::int64_t nTotal = 0;
    std::int64_t nGood = 0;
    std::int64_t nFailed = 0;
    std::int64_t nTimedOut = 0;
    // Good parts in percent of all; 0 before the first part.
    double YieldPercent() const { return nTotal ? 100.0 * double(nGood) / double(nTotal) : 0.0; }
};

struct SItemCounts {
    std::int64_t nTooSmall = 0;
    std::int64_t nTooLarge = 0;
    std::int64_t nError = 0;
};

class CInspectionStats {
public:
    // Counts a part for each camera it inspected; a part with no part present counts nowhere.
    void Add(const SInspectedPart& part);
    void Reset() { *this = CInspectionStats(); }
    // The item counts only (the checked items changed).
    void ResetItems() { m_items.clear(); }

    const SCameraCounts& Camera(int camera) const { return m_cameras.at(camera); }
    // Counts of item 1..15 (zeros for one never failed).
    SItemCounts Item(int itemId) const;

private:
    std::array<SCameraCounts, 3> m_cameras{};
    std::map<int, SItemCounts> m_items;
};
