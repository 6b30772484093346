#include "StationTeachViews.h"

#include "CCDViews.h"
#include "ItemMeasurer.h"
#include "TchSheet.h"
#include "imaging/Imaging.h"

CRoiRect* CStationTeachViews::RoiOf(int camera) const {
    if (camera == 1)
        return m_views.pView2;
    if (camera == 2)
        return m_views.pView3;
    return nullptr;
}

CCameraView* CStationTeachViews::ViewOf(int camera) const {
    if (camera == 1)
        return m_views.pView2;
    if (camera == 2)
        return m_views.pView3;
    return nullptr;
}

void CStationTeachViews::ShowShapes(std::initializer_list<int> indexes, bool show) {
    if (!m_views.pView1)
        return;
    CShapeList& shapes = m_views.pView1->m_shapes;
    for (int index : indexes) {
        if (index >= shapes.GetCount())
            continue;
        shapes.GetAt(index).m_bVisible = show;
        if (show)
            shapes.GetAt(index).Draw(false);
    }
    if (!show)
        ClearOverlay(m_views.pView1);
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
        DrawRoiRect(view->Imlux(), roi->m_rcEdit, view->m_nMagnify, false);
        DrawRoiHandles(view->Imlux(), roi->m_rcEdit, view->m_nMagnify);
    } else {
        roi->EndEdit();
        ClearOverlay(view);
    }
}

void CStationTeachViews::ClearOverlay(CCameraView* view) {
    if (view && view->Imlux().m_lOverlay)
        img::Clear(static_cast<img::Id>(view->Imlux().m_lOverlay), view->Imlux().m_lKeyColor);
}

bool CStationTeachViews::SaveShapes() {
    return !m_views.pView1 || m_views.pView1->SaveShapes();
}

void CStationTeachViews::TakeRoi(int camera) {
    if (CRoiRect* roi = RoiOf(camera))
        roi->TakeEdit();
}

bool CStationTeachViews::SaveRoi(int camera) {
    if (camera == 1 && m_views.pView2)
        return m_views.pView2->SaveRoi();
    if (camera == 2 && m_views.pView3)
        return m_views.pView3->SaveRoi();
    return true;
}

QRect CStationTeachViews::PatternRect() const {
    if (!m_views.pView1 || m_views.pView1->m_shapes.GetCount() < 3)
        return QRect();
    const ImageRect r = m_views.pView1->GetShapeRect(2);
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

long CStationTeachViews::HeadImage() const {
    return m_views.pView1 ? m_views.pView1->Imlux().m_lImage : 0;
}

QDialog* NewTeachSheet(CProductSettings* settings, const SStationViews& views, QWidget* parent,
                       std::unique_ptr<CItemMeasurer> measurer) {
    return new CTchSheet(settings, std::make_unique<CStationTeachViews>(views), parent,
                         std::move(measurer));
}
