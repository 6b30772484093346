/*
 * Lets the operator choose two flips for a camera view and hands them out through FlipsChosen,
 * touching no picture itself. Apply sends the state of the boxes and leaves the dialog open, OK
 * sends it and closes, and Cancel closes without sending, so flips applied earlier are not taken
 * back.
 */
#include "FlipDlg.h"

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

CFlipDlg::CFlipDlg(int viewNo, bool vertical, bool horizontal, QWidget* parent) : QDialog(parent) {
    setObjectName("Flip");
    setWindowTitle(TitleOf(viewNo));
    m_pVertical = new QCheckBox(tr("Flip along vertical direction"));
    m_pHorizontal = new QCheckBox(tr("Flip along horizontal direction"));
    m_pVertical->setChecked(vertical);
    m_pHorizontal->setChecked(horizontal);

    auto* apply = new QPushButton(tr("Apply"));
    auto* ok = new QPushButton(tr("OK"));
    auto* cancel = new QPushButton(tr("Cancel"));
    apply->setObjectName("Apply");
    ok->setObjectName("OK");
    cancel->setObjectName("Cancel");
    connect(apply, &QPushButton::clicked, this, &CFlipDlg::OnApply);
    connect(ok, &QPushButton::clicked, this, &CFlipDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(apply);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // The boxes and buttons are made without a parent; this layout hands them to the dialog, which
    // then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pVertical);
    layout->addWidget(m_pHorizontal);
    layout->addLayout(buttons);
}

void CFlipDlg::OnApply() {
    emit FlipsChosen(m_pVertical->isChecked(), m_pHorizontal->isChecked());
}

// The flips go out before accept, so a directly connected receiver has them before the dialog
// reports acceptance.
void CFlipDlg::OnOK() {
    OnApply();
    accept();
}
