#pragma once
// What the verdict at a glance shows of one judged part, as a plain value: the part's mark,
// each camera's, and the names of the items that failed, by camera. No widgets.
#include "InspectedPart.h"

#include <cstdint>
#include <string>
#include <vector>

enum class EGlanceMark {
    kNone,     // nothing judged yet (or inspection stopped)
    kOk,       // every checked item passed
    kNg,       // an item failed or could not be measured
    kNoPart,   // the head pattern was not found: nothing was judged
    kTimedOut, // the inspection did not finish in time (counts as NG)
};

enum class ECameraMark {
    kNone, // no checked items, or the part was not judged item by item
    kOk,
    kNg,
};

struct SGlanceVerdict {
    EGlanceMark eMark = EGlanceMark::kNone;
    ECameraMark cameras[3] = {ECameraMark::kNone, ECameraMark::kNone, ECameraMark::kNone};
    std::vector<std::string> failed[3]; // the failed items' stored names, per CCD1..CCD3
};

SGlanceVerdict MakeGlanceVerdict(const SInspectedPart& part);
