/*
 * Turns the teach pages' requests into work on the station's global camera views, which are looked
 * up again on every call, so no view pointer is kept here. CCD1's view holds a list of shapes: 0
 * and 1 are the head circles, 2 is the pattern region. Cameras 1 and 2 each have one region
 * instead, which EditRoi opens for adjusting, TakeRoi takes over and SaveRoi writes, in that
 * order.
 */
#include "StationTeachViews.h"

#include "CCDViews.h"
#include "ItemMeasurer.h"
#include "TchSheet.h"
#include "ViewGlobals.h"
#include "imaging/Imaging.h"

namespace {

CRoiRect* RoiOf(int camera) {
    if (camera == 1)
        return g_pCCDView2;
    if (camera == 2)
        return g_pCCDView3;
    return nullptr;
}

CCameraView* ViewOf(int camera) {
    if (camera == 1)
        return g_pCCDView2;
    if (camera == 2)
        return g_pCCDView3;
    return nullptr;
}

} // namespace

void CStationTeachViews::ShowShapes(std::initializer_list<int> indexes, bool show) {
    if (!g_pCCDView1)
        return;
    CShapeList& shapes = g_pCCDView1->m_shapes;
    for (int index : indexes) {
        // A view with fewer shapes than asked for is tolerated: with two shapes, index 2 is
        // skipped.
        if (index >= shapes.GetCount())
            continue;
        shapes.GetAt(index).m_bVisible = show;
        if (show)
            shapes.GetAt(index).Draw(false);
    }
    // Hiding has no erase per shape; the overlay is cleared as a whole, once, after the flags are
    // set.
    if (!show)
        ClearOverlay(g_pCCDView1);
}

void CStationTeachViews::ShowHeadCircles(bool show) {
    ShowShapes({0, 1}, show);
}

void CStationTeachViews::ShowPatternRegion(bool show) {
    ShowShapes({2}, show);
}

void CStationTeachViews::EditRoi(int camera, bool edit) {
    CRoiRect* roi = RoiOf(camera);
    CCameraView* view = ViewOf(camera);
    if (!roi || !view)
        return;
    if (edit) {
        roi->BeginEdit();
        DrawRoiRect(view->m_imlux, roi->m_rcEdit, view->m_nMagnify, false);
        DrawRoiHandles(view->m_imlux, roi->m_rcEdit, view->m_nMagnify);
    } else {
        roi->EndEdit();
        ClearOverlay(view);
    }
}

void CStationTeachViews::ClearOverlay(CCameraView* view) {
    if (view && view->m_imlux.m_lOverlay)
        img::Clear(static_cast<img::Id>(view->m_imlux.m_lOverlay), view->m_imlux.m_lKeyColor);
}

bool CStationTeachViews::SaveShapes() {
    // Without a view there is nothing to save, which counts as success, so that the page reports
    // no failure.
    return !g_pCCDView1 || g_pCCDView1->SaveShapes();
}

void CStationTeachViews::TakeRoi(int camera) {
    if (CRoiRect* roi = RoiOf(camera))
        roi->TakeEdit();
}

bool CStationTeachViews::SaveRoi(int camera) {
    if (camera == 1 && g_pCCDView2)
        return g_pCCDView2->SaveRoi();
    if (camera == 2 && g_pCCDView3)
        return g_pCCDView3->SaveRoi();
    return true;
}

QRect CStationTeachViews::PatternRect() const {
    if (!g_pCCDView1 || g_pCCDView1->m_shapes.GetCount() < 3)
        return QRect();
    const ImageRect r = g_pCCDView1->GetShapeRect(2);
    // Width and height are plain differences: left 100 and right 300 give a width of 200.
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

long CStationTeachViews::HeadImage() const {
    return g_pCCDView1 ? g_pCCDView1->m_imlux.m_lImage : 0;
}

QDialog* NewTeachSheet(CProductSettings* settings, QWidget* parent,
                       std::unique_ptr<CItemMeasurer> measurer) {
    return new CTchSheet(settings, std::make_unique<CStationTeachViews>(), parent,
                         std::move(measurer));
}
