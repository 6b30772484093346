#include "CCDViews.h"

#include "CommandIds.h"
#include "Globals.h"
#include "TargetWnd.h"
#include "TorvaneDoc.h"
#include "imaging/Imaging.h"

#include <QMessageBox>

namespace {
const CCameraView::Traits kView1{1, 0, 1, "CCD1", ID_PANE_CCD1, true, true, true};
const CCameraView::Traits kView2{2, 1, 1, "CCD2", ID_PANE_CCD2, false, true, true};
const CCameraView::Traits kView3{3, 2, 1, "CCD3", ID_PANE_CCD3, true, true, true};
const CCameraView::Traits kView4{4, -1, -2, "CCD3", ID_PANE_CCD3, false, false, false};
} // namespace

CCDView1::CCDView1(CTorvaneDoc* doc, QWidget* parent) : CCameraView(doc, kView1, parent) {
    connect(this, &CCameraView::RightDoubleClicked, this, [this] {
        if (m_pDoc->m_pTarget1)
            m_pDoc->m_pTarget1->hide();
    });
}

CCDView2::CCDView2(CTorvaneDoc* doc, QWidget* parent) : CCameraView(doc, kView2, parent) {}
CCDView3::CCDView3(CTorvaneDoc* doc, QWidget* parent) : CCameraView(doc, kView3, parent) {}

void ForwardDoubleClickToCCDView1(CCameraView* view) {
    QObject::connect(view, &CCameraView::DoubleClicked, view, [] {
        if (g_pCCDView1)
            g_pCCDView1->StartToggleTargets();
    });
}
CCDView4::CCDView4(CTorvaneDoc* doc, QWidget* parent) : CCameraView(doc, kView4, parent) {}

void CCDView1::OnInitialUpdate() {
    g_pCCDView1 = this;
    CCameraView::OnInitialUpdate();
}

void CCDView2::OnInitialUpdate() {
    g_pCCDView2 = this;
    CCameraView::OnInitialUpdate();
}

void CCDView3::OnInitialUpdate() {
    g_pCCDView3 = this;
    CCameraView::OnInitialUpdate();
}

void CCDView4::OnInitialUpdate() {
    // No display of its own: zoom and read-out work on identifiers that stay 0.
    g_pCCDView4 = this;
    SetScrollSizes(ShownSize());
}

CCDView5::CCDView5(CTorvaneDoc* doc, QWidget* parent) : QWidget(parent), m_pDoc(doc) {
    setObjectName("CCDView5");
}

void CCDView5::OnInitialUpdate() {
    const CProductSettings& settings = m_pDoc->m_productSettings;
    if (!m_imlux.Init(this, settings.m_nImageWidth, settings.m_nImageHeight, 1)) {
        QMessageBox::warning(this, QString(), tr("初始化摄像图像组件失败!"));
        return;
    }
    img::Clear(static_cast<img::Id>(m_imlux.m_lImage), 16777215);
    m_imlux.m_lWidth = settings.m_nImageWidth;
    m_imlux.m_lHeight = settings.m_nImageHeight;
    m_imlux.SetOverLay(this, &m_imlux.m_lSystem, &m_imlux.m_lDisplay, &m_imlux.m_lImage,
                       &m_imlux.m_lOverlay, &m_imlux.m_lKeyColor);
}

CCDView6::CCDView6(QWidget* parent) : QWidget(parent) {
    setObjectName("CCDView6");
}
