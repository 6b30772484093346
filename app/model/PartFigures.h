#pragma once
// What the live views draw of the last inspected part: for each frame (0: the head from the
// top, 1: the screw from the side) the geometry each checked item measured, passed or failed,
// and a mark when nothing was measured. A plain value built on the GUI thread from the part
// and the engine's result; the views only read it.
#include "InspectedPart.h"
#include "InspectionTypes.h"

#include <cstdint>
#include <string>
#include <vector>

struct SItemFigure {
    std::string strName;   // the item's stored name, shown when it failed
    std::string strReason; // why it could not be measured (the engine's words), else empty
    bool bPass = true;
    SInspectGeometry geometry; // in the pixels of the frame the item was measured on
};

enum class EPartMark {
    kNone,     // the part was measured: draw the figures
    kNoPart,   // the head pattern was not found
    kTimedOut, // the inspection did not finish in time
};

struct SPartFigures {
    bool bShown = false;    // false: nothing to draw (no part yet, or inspection is off)
    std::int64_t nPart = 0; // the part's number among those judged since inspection started
    EPartMark eMark = EPartMark::kNone;
    std::vector<SItemFigure> frames[2];
};

// The frame an item's camera looks at: CCD1 the head frame (0), CCD2 and CCD3 the side frame.
inline int FrameOfCamera(int camera) {
    return camera == 0 ? 0 : 1;
}
