/*
 * Turns a judged part and the engine's geometry into figures grouped by the frame they are drawn
 * on, with a mark alone when there is nothing to draw.
 */
#include "MakePartFigures.h"

SPartFigures MakePartFigures(const SInspectedPart& part, const SInspectionResult& result) {
    SPartFigures figures;
    figures.bShown = true;
    if (part.bTimedOut) {
        figures.eMark = EPartMark::kTimedOut;
        return figures;
    }
    if (!part.bPartPresent) {
        figures.eMark = EPartMark::kNoPart;
        return figures;
    }
    for (const SInspectedItem& item : part.items) {
        // Item ids count from 1, so id 1 reads result.items[0]. An id outside 1..kInspectItemCount
        // is skipped before it can index past the array.
        const int index = item.nItemId - 1;
        if (index < 0 || index >= kInspectItemCount)
            continue;
        SItemFigure figure;
        figure.strName = item.strName;
        figure.strReason = item.strReason;
        figure.bPass = item.eVerdict == EItemVerdict::kPass;
        figure.geometry = result.items[static_cast<std::size_t>(index)].geometry;
        figures.frames[FrameOfCamera(item.nCamera)].push_back(std::move(figure));
    }
    return figures;
}
