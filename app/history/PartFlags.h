#pragma once
// A part's yes/no facts packed into the parts table's flags column.
#include "InspectedPart.h"
#include "ResultsDb.h"

namespace part_flags {

enum EFlags {
    kPresent = 1,
    kTimedOut = 2,
    kPartOk = 4,
    kCamOk0 = 8,
    kCamInspected0 = 64, // one bit per camera from these
};

inline int PartFlags(const SInspectedPart& part) {
    int flags = (part.bPartPresent ? kPresent : 0) | (part.bTimedOut ? kTimedOut : 0) |
                (part.bPartOk ? kPartOk : 0);
    for (int c = 0; c < 3; ++c)
        flags |= (part.bCameraOk[c] ? kCamOk0 << c : 0) |
                 (part.bCameraInspected[c] ? kCamInspected0 << c : 0);
    return flags;
}

inline void ReadFlags(int flags, SPartRow& row) {
    row.bPresent = flags & kPresent;
    row.bTimedOut = flags & kTimedOut;
    row.bPartOk = flags & kPartOk;
    for (int c = 0; c < 3; ++c) {
        row.bCameraOk[c] = flags & (kCamOk0 << c);
        row.bCameraInspected[c] = flags & (kCamInspected0 << c);
    }
}

} // namespace part_flags
