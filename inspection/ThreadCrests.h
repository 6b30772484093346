#pragma once
// The thread on the straightened side view: crests on both edges, the crest envelope (major
// diameter) and how regular the crests are (quality).
#include "SideView.h"

#include <vector>

struct SCrest {
    double dU = 0;      // column of the apex
    double dOut = 0;    // apex distance from the axis, px
    bool bUpper = true; // on the upper edge
};

struct SThread {
    bool bFound = false;
    std::string strWhy;
    std::vector<SCrest> crests;
    double dPitchPx = 0;
    double dDepthPx = 0; // crest to root
    double dMajorPx = 0; // between the two crest lines, at the thread's middle
    double dCorePx = 0;  // between the two edges' roots, from the fitted teeth; 0 for none
    double dQuality = 0; // 0..100
    // Crest lines v = a + b u (upper and lower), for drawing.
    double dUpperA = 0, dUpperB = 0, dLowerA = 0, dLowerB = 0;
    double dFromU = 0, dToU = 0;
};

// Crests between the head's underside and the tail's taper. A crest reaches as far as the
// mean of the samples on its flat top, or, when too sharp to hold one, to where the lines
// through its flanks meet. The quality is the share (percent) of the crests a regular thread
// would have there that are found in place (within an eighth of the pitch) and whole (short of
// the crest line by at most a quarter of the thread depth).
SThread AnalyseThread(const SSideView& view);
