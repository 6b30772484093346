/*
 * Writes the judged fields of a part, either from an engine result or for a time-out. Both ways
 * first mark the cameras that have checked items, then set the presence, part and camera verdicts;
 * only a finished inspection with a part present lists items.
 */
#include "PartReport.h"

#include "InspectItems.h"

namespace {

EItemVerdict ItemVerdictOf(EVerdict verdict) {
    switch (verdict) {
    case EVerdict::kTooSmall:
        return EItemVerdict::kTooSmall;
    case EVerdict::kTooLarge:
        return EItemVerdict::kTooLarge;
    case EVerdict::kError:
        return EItemVerdict::kError;
    case EVerdict::kPass:
    case EVerdict::kNotChecked:
        break;
    }
    return EItemVerdict::kPass;
}

// kSurface2 is never reported, even with its check flag set.
bool IsCheckedItem(const SInspectionInput& input, int index) {
    return index != static_cast<int>(EInspectItem::kSurface2) && input.items[index].bCheck;
}

// Only sets flags, never clears them, so the part must come in with all of them false.
void MarkInspectedCameras(const SInspectionInput& input, SInspectedPart& part) {
    for (int i = 0; i < kInspectItemCount; ++i)
        if (IsCheckedItem(input, i))
            part.bCameraInspected[InspectItemRules()[i].nCamera] = true;
}

} // namespace

void FillInspectedPart(const SInspectionInput& input, const SInspectionResult& result,
                       SInspectedPart& part) {
    MarkInspectedCameras(input, part);
    part.bPartPresent = result.bPartPresent;
    part.bTimedOut = false;
    part.dInspectMs = result.dElapsedMs;
    part.bPartOk = result.bPartPresent && result.bPass;
    part.items.clear();
    for (int c = 0; c < kInspectCameraCount; ++c)
        part.bCameraOk[c] = result.bPartPresent && result.cameraPass[c];
    // Without a part the camera verdicts are already false and the item list stays empty.
    if (!result.bPartPresent)
        return;
    for (int i = 0; i < kInspectItemCount; ++i) {
        if (!IsCheckedItem(input, i))
            continue;
        const SItemRule& rule = InspectItemRules()[i];
        const SItemResult& r = result.items[i];
        SInspectedItem item;
        item.nItemId = i + 1;
        item.strName = rule.pszName;
        item.nCamera = rule.nCamera;
        item.dValue = r.bHasValue ? r.dValue : 0.0;
        item.bHasMin = rule.bUsesMin;
        item.bHasMax = rule.bUsesMax;
        item.dMin = input.items[i].dMin;
        item.dMax = input.items[i].dMax;
        item.eVerdict = ItemVerdictOf(r.eVerdict);
        item.strReason = item.eVerdict == EItemVerdict::kError ? r.strReason : std::string();
        part.items.push_back(std::move(item));
    }
}

void FillTimedOutPart(const SInspectionInput& input, SInspectedPart& part) {
    MarkInspectedCameras(input, part);
    // Presence is set although nothing was measured, because CStationInspection pulses the outputs
    // only for a present part.
    part.bPartPresent = true;
    part.bTimedOut = true;
    part.bPartOk = false;
    part.items.clear();
    // A camera without checked items stays OK, so a time-out fails just the inspected ones.
    for (int c = 0; c < kInspectCameraCount; ++c)
        part.bCameraOk[c] = !part.bCameraInspected[c];
}
