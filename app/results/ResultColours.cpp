/*
 * Builds the list of background colours once, on the first call, and hands out that same vector by
 * reference from then on.
 */
#include "ResultColours.h"

const std::vector<QColor>& ResultBackgrounds() {
    using namespace colours;
    static const std::vector<QColor> all{
        kHeader,      kCell,     kCcd1Name, kCcd2Name,     kCcd3Name,   kCcd2Row,     kCameraTitle,
        kPartTitle,   kItemEven, kItemOdd,  kPassValue,    kFailValue,  kCountsSince, kLogMark,
        kGlancePanel, kGlanceOk, kGlanceNg, kGlanceNoPart, kGlanceNone, kGlanceOld};
    return all;
}
