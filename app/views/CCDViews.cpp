#include "CCDViews.h"

#include "CommandIds.h"
#include "Globals.h"
#include "TorvaneDoc.h"
#include "imaging/Imaging.h"

#include "NoticeDlg.h"

#include <QMessageBox>
#include <QTimer>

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

void CCDView1::ShowTargets(bool lock) {
    m_pDoc->m_bTargetsShown = !m_pDoc->m_bTargetsShown;
    LockOrClear(lock);
}

void CCDView1::StartToggleTargets() {
    if (m_bToggleRunning)
        return;
    m_bToggleRunning = true;
    m_pDoc->m_bTargetsShown = !m_pDoc->m_bTargetsShown;
    LockOrClear(m_pDoc->m_bTargetsShown);
}

void CCDView1::LockOrClear(bool lock) {
    CTorvaneDoc* doc = m_pDoc;
    const bool upDown = doc->m_strDisplayMode == "上下";
    for (QWidget* target : {doc->m_pTarget1, doc->m_pTarget2, doc->m_pTarget3}) {
        if (target)
            target->setVisible(lock);
    }
    if (lock) {
        // The pictures the target windows lie over the live ones with.
        auto save = [doc](QWidget* target, CCameraView* view, const char* name) {
            if (target && view)
                img::SaveFile(static_cast<img::Id>(view->m_imlux.m_lImage),
                              doc->m_strTempFolder + name, img::kFileBmp);
        };
        save(doc->m_pTarget1, this, "CCD1.BMP");
        if (upDown && doc->m_pTarget3)
            save(doc->m_pTarget3, g_pCCDView3, "CCD3.BMP");
        else if (!upDown)
            save(doc->m_pTarget2, g_pCCDView2, "CCD2.BMP");
    }
    if (doc->m_pNoticeDlg) {
        doc->m_pNoticeDlg->SetText(lock ? "Lock Target" : "Clear Target");
        doc->m_pNoticeDlg->ShowNotice();
    }
    if (!lock) {
        m_bToggleRunning = false;
        return;
    }
    // The target windows load their pictures after a short pause with the event loop running.
    QTimer::singleShot(100, this, [this] {
        emit TargetsLocked();
        m_bToggleRunning = false;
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
        QMessageBox::warning(this, QString(), "初始化摄像图像组件失败!");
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
