#include "CameraSettingsDlg.h"

#include "Diagnostics.h"
#include "ProductSettings.h"
#include "SliderEntry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Control ids of the sliders; each edit is its slider's id + 1 ("1317" / "1318" ...).
constexpr int kFirstSliderId = 1317;

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CCameraSettingsDlg::CCameraSettingsDlg(CProductSettings* settings, QWidget* parent)
    : QDialog(parent), m_pSettings(settings) {
    setObjectName("CameraSettings");
    setWindowTitle(tr("像机设置"));

    auto* layout = new QVBoxLayout(this);
    for (int camera = 0; camera < kCameraCount; ++camera)
        layout->addWidget(BuildCameraBox(camera));

    auto* ok = new QPushButton(tr("确定"));
    auto* cancel = new QPushButton(tr("取消"));
    auto* apply = new QPushButton(tr("应用"));
    ok->setObjectName("OK");
    cancel->setObjectName("Cancel");
    apply->setObjectName("1329");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {ok, cancel, apply}) {
        // No default button: Enter must never press one (it belongs to the edits).
        button->setAutoDefault(false);
        button->setDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CCameraSettingsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &CCameraSettingsDlg::OnApply);

    for (int value = 0; value < kValueCount; ++value) {
        const int camera = value / 2;
        const long stored =
            value % 2 == 0 ? m_pSettings->m_nShutter[camera] : m_pSettings->m_nGain[camera];
        // The slider clamps a stored value outside its range; the edit shows it as stored.
        QSlider* slider = m_pSliders[value];
        slider->setValue(
            static_cast<int>(std::clamp<long>(stored, slider->minimum(), slider->maximum())));
        m_pEdits[value]->setText(QString::number(stored));
    }

    // Enter is caught before any child handles it, wherever the focus is.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

QWidget* CCameraSettingsDlg::BuildCameraBox(int camera) {
    auto* box = new QGroupBox(tr("%1#像机").arg(camera + 1));
    auto* grid = new QGridLayout(box);
    for (int row = 0; row < 2; ++row) {
        const int value = camera * 2 + row;
        const bool isShutter = row == 0;
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(isShutter ? kShutterMin : kGainMin, isShutter ? kShutterMax : kGainMax);
        slider->setObjectName(QString::number(kFirstSliderId + value * 2));
        slider->setMinimumWidth(240);
        auto* edit = new QLineEdit;
        edit->setObjectName(QString::number(kFirstSliderId + value * 2 + 1));
        edit->setFixedWidth(70);
        // Only a drag writes the position into the edit; a click on the track or a key
        // moves the slider and leaves the edit as it is.
        connect(slider, &QSlider::sliderMoved, edit,
                [edit](int position) { edit->setText(QString::number(position)); });
        grid->addWidget(new QLabel(isShutter ? tr("曝光(ms)") : tr("增益")), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(edit, row, 2);
        m_pSliders[value] = slider;
        m_pEdits[value] = edit;
    }
    grid->setColumnStretch(1, 1);
    return box;
}

void CCameraSettingsDlg::ApplyEditToSlider(int value) {
    QSlider* slider = m_pSliders[value];
    slider->setValue(
        SliderPositionFromText(m_pEdits[value]->text(), slider->minimum(), slider->maximum()));
}

bool CCameraSettingsDlg::eventFilter(QObject* watched, QEvent* event) {
    if (!IsEnterKey(event))
        return QDialog::eventFilter(watched, event);
    for (int value = 0; value < kValueCount; ++value) {
        if (watched == m_pEdits[value])
            ApplyEditToSlider(value);
    }
    return true; // consumed in every case: Enter never closes the window
}

void CCameraSettingsDlg::keyPressEvent(QKeyEvent* event) {
    // Enter that reaches the window itself (focus on no child) is consumed as well; Escape
    // and the rest go to QDialog.
    if (IsEnterKey(event)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CCameraSettingsDlg::OnApply() {
    for (int camera = 0; camera < kCameraCount; ++camera) {
        m_pSettings->m_nShutter[camera] = m_pSliders[camera * 2]->value();
        m_pSettings->m_nGain[camera] = m_pSliders[camera * 2 + 1]->value();
    }
    if (!m_pSettings->SaveBmpIni())
        Report("could not save the camera settings to %sBMP.ini\n",
               m_pSettings->GetProductFolder().c_str());
}

void CCameraSettingsDlg::OnOK() {
    OnApply();
    accept();
}
