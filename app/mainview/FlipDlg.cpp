/*
 * Shows the two flip flags of one camera and writes them back to the product settings on request.
 * The boxes are filled once from the view given to the constructor, whereas storing looks up the
 * active view again, so the title and the camera written can differ. Both flags are set before the
 * image options are saved.
 */
#include "FlipDlg.h"

#include "CameraView.h"
#include "TorvaneDoc.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString TitleOf(int viewNo) {
    switch (viewNo) {
    case 1:
        return CFlipDlg::tr("Flip Set -- Left(Up) Side");
    case 2:
        return CFlipDlg::tr("Flip Set-- Right Side");
    default:
        return CFlipDlg::tr("Flip Set -- Down Side");
    }
}
} // namespace

// The view is the dialog's Qt parent and deletes it if it still exists when the view goes; the
// document is only borrowed and must outlive the dialog.
CFlipDlg::CFlipDlg(CTorvaneDoc* doc, CCameraView* view) : QDialog(view), m_pDoc(doc) {
    setObjectName("Flip");
    setWindowTitle(TitleOf(view->m_nViewNo));
    // View numbers start at 1 and the flag arrays at 0, so view 3 uses index 2.
    const int camera = view->m_nViewNo - 1;
    m_pVertical = new QCheckBox(tr("Flip along vertical direction"));
    m_pHorizontal = new QCheckBox(tr("Flip along horizontal direction"));
    m_pVertical->setChecked(doc->m_productSettings.m_bIsVrtFlip[camera]);
    m_pHorizontal->setChecked(doc->m_productSettings.m_bIsHrnFlip[camera]);

    auto* apply = new QPushButton(tr("Apply"));
    auto* ok = new QPushButton(tr("OK"));
    auto* cancel = new QPushButton(tr("Cancel"));
    apply->setObjectName("Apply");
    ok->setObjectName("OK");
    cancel->setObjectName("Cancel");
    connect(apply, &QPushButton::clicked, this, &CFlipDlg::OnApply);
    connect(ok, &QPushButton::clicked, this, &CFlipDlg::OnOK);
    // Cancel only closes the window; flags stored by an earlier Apply stay.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pVertical);
    layout->addWidget(m_pHorizontal);
    layout->addLayout(buttons);
}

void CFlipDlg::OnApply() {
    // The flags go to the camera of the view that is active now, which may have changed while
    // the window was open.
    CCameraView* view = m_pDoc->ActiveView();
    // Without an active view numbered 1 to 3 nothing is stored or saved, and OnOK still closes the
    // window.
    if (!view || view->m_nViewNo < 1 || view->m_nViewNo > 3)
        return;
    const int camera = view->m_nViewNo - 1;
    m_pDoc->m_productSettings.m_bIsVrtFlip[camera] = m_pVertical->isChecked();
    m_pDoc->m_productSettings.m_bIsHrnFlip[camera] = m_pHorizontal->isChecked();
    m_pDoc->m_productSettings.SaveImageOptions();
}

void CFlipDlg::OnOK() {
    OnApply();
    accept();
}
