/*
 * Sets a target's opacity with a slider and an edit kept in step. A slider change runs
 * OnThumbMoved, which updates the edit and previews the opacity through ApplyAlpha; a typed value
 * runs OnValueTyped, which moves the slider and so takes the same path. The slider's position is
 * what counts: OnSave copies it to the target's m_nAlpha and then has the target save it.
 */
#include "TargetAlphaDlg.h"

#include "SetupFile.h"
#include "TargetWnd.h"
#include "TeachRecord.h"

#include "Diagnostics.h"
#include "OperatorMessage.h"
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <QMessageBox>
#include <QPushButton>
#include <QSlider>

CTargetAlphaDlg::CTargetAlphaDlg(CTargetWnd* target)
    : QDialog(target->window()), m_pTarget(target), m_pSlider(new QSlider(Qt::Horizontal)),
      m_pEdit(new QLineEdit) {
    setObjectName(QString("TargetAlpha%1").arg(target->Number()));
    setWindowTitle(tr("CCD%1 - Covering- layer transparency adjustment").arg(target->Number()));
    m_pSlider->setObjectName("Slider1330");
    m_pEdit->setObjectName("Edit1013");
    m_pSlider->setRange(1, 255);
    // Set before the connections below are made, so opening the dialog does not trigger a preview.
    m_pSlider->setValue(target->m_nAlpha);
    m_pEdit->setText(QString::number(target->m_nAlpha));
    m_pEdit->setMaxLength(3);
    auto* save = new QPushButton(tr("Save"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pSlider, 0, 0, 1, 3);
    layout->addWidget(new QLabel(tr("full transparency")), 1, 0, Qt::AlignLeft);
    layout->addWidget(new QLabel(tr("50% transparency")), 1, 1, Qt::AlignHCenter);
    layout->addWidget(new QLabel(tr("no transparency")), 1, 2, Qt::AlignRight);
    layout->addWidget(m_pEdit, 2, 0);
    layout->addWidget(save, 2, 2);
    for (int column = 0; column < 3; ++column)
        layout->setColumnStretch(column, 1); // the middle label under the slider's middle
    setMinimumWidth(420);

    // Every change of the slider (drag, click, keys) shows in the box, so the box always holds
    // what "Save" stores; a typed value moves the slider before Enter reaches "Save".
    connect(m_pSlider, &QSlider::valueChanged, this, &CTargetAlphaDlg::OnThumbMoved);
    connect(m_pEdit, &QLineEdit::returnPressed, this, &CTargetAlphaDlg::OnValueTyped);
    connect(m_pEdit, &QLineEdit::editingFinished, this, &CTargetAlphaDlg::OnValueTyped);
    connect(save, &QPushButton::clicked, this, &CTargetAlphaDlg::OnSave);
}

void CTargetAlphaDlg::OnThumbMoved(int position) {
    m_pEdit->setText(QString::number(position));
    m_pTarget->ApplyAlpha(position);
}

void CTargetAlphaDlg::OnValueTyped() {
    bool ok = false;
    const int value = m_pEdit->text().toInt(&ok);
    if (ok && value >= m_pSlider->minimum() && value <= m_pSlider->maximum())
        m_pSlider->setValue(value);
    // Also brings the edit back after a rejected entry: with the slider at 128, typing 0, 300 or
    // letters shows 128 again, while 007 moves the slider to 7 and shows 7.
    m_pEdit->setText(QString::number(m_pSlider->value()));
}

void CTargetAlphaDlg::OnSave() {
    // Takes in a value still standing in the edit before the slider is read.
    OnValueTyped();
    m_pTarget->m_nAlpha = m_pSlider->value();
    if (!RecordedSave("opacity", {SetupFilePath()}, [this] { return m_pTarget->SaveAlpha(); })) {
        Report("could not save the opacity to %s\n", SetupFilePath().c_str());
        QMessageBox::warning(
            this, windowTitle(),
            MessageWithDetail(tr("The opacity could not be written to the settings file."),
                              QString::fromStdString(SetupFilePath()), tr("cannot be written"),
                              tr("the new opacity holds until the station ends")));
    }
    // A failed write has been reported by now; the dialog closes all the same, with the new value
    // kept in m_nAlpha.
    accept();
}
