/*
 * Builds the panes of the camera grid on the shared camera view and gives the first three their
 * region-of-interest handling. The camera views' constructors just pass on fixed traits; the real
 * setup waits for OnInitialUpdate, where the first three register in their global pointer, let the
 * base make the display and then read their regions from the product's file. Mouse hooks get their
 * points from the base and hand them to the shape list or the rectangle code. Double-clicks reach
 * the first view through its global pointer.
 */
#include "CCDViews.h"

#include "Diagnostics.h"
#include "OperatorMessage.h"
#include "ProductSettings.h"
#include "RoiFile.h"
#include "StatusPanes.h"
#include "ViewGlobals.h"
#include "imaging/Imaging.h"

#include <QMessageBox>

namespace {
const CCameraView::Traits kView1{1, 0, 1, "CCD1", ID_PANE_CCD1, true, true};
const CCameraView::Traits kView2{2, 1, 1, "CCD2", ID_PANE_CCD2, true, true};
const CCameraView::Traits kView3{3, 2, 1, "CCD3", ID_PANE_CCD3, true, true};
// The key of -1 keeps the base destructor from storing a zoom factor for this view, and the factor
// -2 shows the picture at half size.
const CCameraView::Traits kView4{4, -1, -2, "CCD3", ID_PANE_CCD3, false, false};
} // namespace

CCDView1::CCDView1(const CProductSettings& settings, CStationTargets& targets, QWidget* parent)
    : CCameraView(settings, kView1, parent), m_targets(targets) {}

CCDView2::CCDView2(const CProductSettings& settings, QWidget* parent)
    : CRoiRectView(settings, kView2, parent) {}
CCDView3::CCDView3(const CProductSettings& settings, QWidget* parent)
    : CRoiRectView(settings, kView3, parent) {}

void ForwardDoubleClickToCCDView1(CCameraView* view) {
    // The view is also the connection's context, so the connection ends with it. The global is
    // looked up at each click, because the base destructor resets it to null when CCDView1 goes; a
    // later click then does nothing.
    QObject::connect(view, &CCameraView::DoubleClicked, view, [] {
        if (g_pCCDView1)
            g_pCCDView1->StartToggleTargets();
    });
}
CCDView4::CCDView4(const CProductSettings& settings, QWidget* parent)
    : CCameraView(settings, kView4, parent) {}

void CCDView1::OnInitialUpdate() {
    g_pCCDView1 = this;
    CCameraView::OnInitialUpdate();
    const QSize image = ImageSize();
    // Needs the base call above: InitDisplay sets up the overlay and key colour identifiers that
    // the shapes draw with. The clip is the unscaled image size, since the shapes are kept in
    // image pixels whatever the zoom.
    CShape::SetDrawTarget(Imlux().m_lOverlay, Imlux().m_lKeyColor);
    CShape::SetClip(true, image.width(), image.height());
    LoadShapes();
}

void CCDView1::LoadShapes() {
    ::LoadShapes(RoiFilePath(m_settings), m_shapes);
}

bool CCDView1::SaveShapes() {
    return ::SaveShapes(RoiFilePath(m_settings), m_shapes);
}

ImageRect CCDView1::GetShapeRect(int index) const {
    return ::GetShapeRect(m_shapes.GetAt(index));
}

void CCDView1::OnImageMouseMove(QPoint image) {
    if (m_shapes.GetCount() > 0)
        m_shapes.OnMouseMove(image.x(), image.y(), false, -1, -1);
}

void CCDView1::OnImageLButtonDown(QPoint image) {
    if (m_shapes.GetCount() > 0)
        m_shapes.OnLButtonDown(image.x(), image.y());
}

void CCDView1::OnImageLButtonUp(QPoint image) {
    if (m_shapes.GetCount() > 0)
        m_shapes.OnLButtonUp(image.x(), image.y());
}

void CCDView2::OnInitialUpdate() {
    g_pCCDView2 = this;
    CCameraView::OnInitialUpdate();
    LoadRoi();
}

void CCDView3::OnInitialUpdate() {
    g_pCCDView3 = this;
    CCameraView::OnInitialUpdate();
    LoadRoi();
}

CRoiRectView::CRoiRectView(const CProductSettings& settings, const Traits& traits, QWidget* parent)
    : CCameraView(settings, traits, parent) {}

void CRoiRectView::LoadRoi() {
    const QSize image = ImageSize();
    m_rcRoi = ::LoadRoi(RoiFilePath(m_settings), m_nViewNo, image.width(), image.height());
}

bool CRoiRectView::SaveRoi() {
    return ::SaveRoi(RoiFilePath(m_settings), m_nViewNo, m_rcRoi);
}

void CRoiRectView::OnImageMouseMove(QPoint image) {
    OnRoiMouseMove(image, m_bEditAllowed, Imlux(), m_nMagnify);
}

void CRoiRectView::OnImageLButtonDown(QPoint image) {
    OnRoiLButtonDown(image);
}

void CRoiRectView::OnImageLButtonUp(QPoint image) {
    OnRoiLButtonUp(image, Imlux(), m_nMagnify);
}

void CCDView4::OnInitialUpdate() {
    // No display of its own: zoom and read-out work on identifiers that stay 0.
    g_pCCDView4 = this;
    // The base's initial update is not run here, so no stored zoom is read and the factor from the
    // traits stays: a 640x480 picture gets scroll sizes for 320x240. Setting them also lets
    // resizeEvent start placing the control.
    SetScrollSizes(ShownSize());
}

// The settings are kept as a reference and read again in OnInitialUpdate, so they must outlive the
// view.
CCDView5::CCDView5(const CProductSettings& settings, QWidget* parent)
    : QWidget(parent), m_settings(settings) {
    setObjectName("CCDView5");
}

void CCDView5::OnInitialUpdate() {
    const CProductSettings& settings = m_settings;
    if (!m_imlux.Init(this, settings.m_nImageWidth, settings.m_nImageHeight, 1)) {
        Report("CCD5: the picture buffer and display could not be made; the view stays empty\n");
        QMessageBox::warning(
            this, QString(),
            MessageWithDetail(tr("Cannot initialise the camera picture!"), QStringLiteral("CCD5"),
                              tr("the picture buffer and display could not be made"),
                              tr("this view stays empty")));
        // Leaving here keeps the clear and the overlay setup from running without a picture
        // buffer.
        return;
    }
    // 16777215 is 0xFFFFFF, the value the camera views clear their picture to as well.
    img::Clear(static_cast<img::Id>(m_imlux.m_lImage), 16777215);
    m_imlux.m_lWidth = settings.m_nImageWidth;
    m_imlux.m_lHeight = settings.m_nImageHeight;
    m_imlux.SetOverLay(this, &m_imlux.m_lSystem, &m_imlux.m_lDisplay, &m_imlux.m_lImage,
                       &m_imlux.m_lOverlay, &m_imlux.m_lKeyColor);
}

CCDView6::CCDView6(QWidget* parent) : QWidget(parent) {
    setObjectName("CCDView6");
}
