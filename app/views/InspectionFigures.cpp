#include "InspectionFigures.h"

#include "CCDViews.h"
#include "DisplayCtrl.h"
#include "InspectionOverlay.h"
#include "SlotFeeds.h"
#include "ViewGlobals.h"

#include <initializer_list>

CInspectionOverlay* InspectionOverlayOf(CCameraView* view, bool make) {
    if (!view || !view->m_imlux.m_lDisplay)
        return nullptr;
    QWidget* control = view->DisplayControl();
    if (!control->parentWidget())
        return nullptr;
    for (auto* overlay : control->parentWidget()->findChildren<CInspectionOverlay*>(
             QString(), Qt::FindDirectChildrenOnly))
        if (overlay->DisplayControl() == control)
            return overlay;
    return make ? new CInspectionOverlay(control) : nullptr;
}

void AgeInspectionFigures() {
    for (CCameraView* view :
         std::initializer_list<CCameraView*>{g_pCCDView1, g_pCCDView2, g_pCCDView3}) {
        if (CInspectionOverlay* overlay = InspectionOverlayOf(view, false))
            overlay->MarkAged();
    }
}

void ClearInspectionFigures() {
    for (CCameraView* view :
         std::initializer_list<CCameraView*>{g_pCCDView1, g_pCCDView2, g_pCCDView3}) {
        if (CInspectionOverlay* overlay = InspectionOverlayOf(view, false))
            overlay->Clear();
    }
}

void ShowInspectionFigures(const SPartFigures& figures, DisplayMode mode) {
    ClearInspectionFigures();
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
