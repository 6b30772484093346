/*
 * Reduces a judged part to the marks and failed item names shown at a glance. A timeout outranks a
 * missing part, and both return early with the cameras at kNone and no names.
 */
#include "GlanceVerdict.h"

SGlanceVerdict MakeGlanceVerdict(const SInspectedPart& part) {
    SGlanceVerdict verdict;
    if (part.bTimedOut) {
        verdict.eMark = EGlanceMark::kTimedOut;
        return verdict;
    }
    if (!part.bPartPresent) {
        verdict.eMark = EGlanceMark::kNoPart;
        return verdict;
    }
    for (const SInspectedItem& item : part.items) {
        if (item.eVerdict != EItemVerdict::kPass && item.nCamera >= 0 && item.nCamera < 3)
            verdict.failed[item.nCamera].push_back(item.strName);
    }
    bool anyFailed = false;
    for (int camera = 0; camera < 3; ++camera) {
        // A camera's own flag and its items agree; either failing makes it NG.
        const bool ng = !part.bCameraOk[camera] || !verdict.failed[camera].empty();
        // A camera that was not inspected keeps kNone and does not make the part NG here, even
        // with its flag false.
        anyFailed = anyFailed || (ng && part.bCameraInspected[camera]);
        if (part.bCameraInspected[camera])
            verdict.cameras[camera] = ng ? ECameraMark::kNg : ECameraMark::kOk;
    }
    // A false bPartOk gives NG even when no camera failed.
    verdict.eMark = part.bPartOk && !anyFailed ? EGlanceMark::kOk : EGlanceMark::kNg;
    return verdict;
}
