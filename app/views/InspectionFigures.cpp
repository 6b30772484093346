/*
 * Finds or creates the overlay that lies over a view's display control and passes figures, ageing
 * and clearing on to it. No list of overlays is kept: each call looks them up again among the
 * children of the control's parent, so ageing and clearing can ask without creating one. Showing a
 * part empties the three views first and then fills those the layout's capture slots feed.
 */
#include "InspectionFigures.h"

#include "CCDViews.h"
#include "DisplayCtrl.h"
#include "InspectionOverlay.h"
#include "SlotFeeds.h"
#include "StationViews.h"

#include <initializer_list>

CInspectionOverlay* InspectionOverlayOf(CCameraView* view, bool make) {
    if (!view || !view->Imlux().m_lDisplay)
        return nullptr;
    QWidget* control = view->DisplayControl();
    if (!control->parentWidget())
        return nullptr;
    // The overlay is the control's sibling, not its child, so it is matched by the control it
    // follows.
    for (auto* overlay : control->parentWidget()->findChildren<CInspectionOverlay*>(
             QString(), Qt::FindDirectChildrenOnly))
        if (overlay->DisplayControl() == control)
            return overlay;
    return make ? new CInspectionOverlay(control) : nullptr;
}

void AgeInspectionFigures(const SStationViews& views) {
    for (CCameraView* view :
         std::initializer_list<CCameraView*>{views.pView1, views.pView2, views.pView3}) {
        if (CInspectionOverlay* overlay = InspectionOverlayOf(view, false))
            overlay->MarkAged();
    }
}

void ClearInspectionFigures(const SStationViews& views) {
    for (CCameraView* view :
         std::initializer_list<CCameraView*>{views.pView1, views.pView2, views.pView3}) {
        if (CInspectionOverlay* overlay = InspectionOverlayOf(view, false))
            overlay->Clear();
    }
}

void ShowInspectionFigures(const SStationViews& views, const SPartFigures& figures,
                           DisplayMode mode) {
    // Without this, a view that no slot feeds in this mode would keep the previous part's figures.
    ClearInspectionFigures(views);
    if (!figures.bShown)
        return;
    for (int slot = 0; slot < kFedSlots; ++slot) {
        const SSlotFeed feed = SlotFeed(mode, slot);
        CInspectionOverlay* overlay = InspectionOverlayOf(feed.pView);
        if (!overlay)
            continue;
        overlay->ShowFigures(figures.frames[slot], figures.eMark, feed.pView->ImageSize(),
                             figures.nPart);
    }
}
