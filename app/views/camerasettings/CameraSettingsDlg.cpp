#include "CameraSettingsDlg.h"

#include "CameraReadBack.h"
#include "Diagnostics.h"
#include "ProductSettings.h"
#include "SliderEntry.h"
#include "TeachRecord.h"
#include "WriteProblem.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Control ids of the sliders; each edit is its slider's id + 1 ("1317" / "1318" ...).
constexpr int kFirstSliderId = 1317;
// A service whose heartbeat is older than this is taken as gone (it beats every 100 ms).
constexpr std::int64_t kServiceAliveNs = 3000000000;

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

CCameraSettingsDlg::CCameraSettingsDlg(CProductSettings* settings, QWidget* parent)
    : QDialog(parent), m_pSettings(settings), m_pReadBackTimer(new QTimer(this)) {
    setObjectName("CameraSettings");
    setWindowTitle(tr("Camera Settings"));

    auto* layout = new QVBoxLayout(this);
    for (int camera = 0; camera < kCameraCount; ++camera)
        layout->addWidget(BuildCameraBox(camera));

    auto* ok = new QPushButton(tr("OK"));
    auto* cancel = new QPushButton(tr("Cancel"));
    auto* apply = new QPushButton(tr("Apply"));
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

    m_pReadBackTimer->setInterval(kReadBackPollMs);
    connect(m_pReadBackTimer, &QTimer::timeout, this, &CCameraSettingsDlg::OnReadBackTimer);
    RefreshReadBack();

    // Enter is caught before any child handles it, wherever the focus is.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

QWidget* CCameraSettingsDlg::BuildCameraBox(int camera) {
    auto* box = new QGroupBox(tr("Camera %1").arg(camera + 1));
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
        grid->addWidget(new QLabel(isShutter ? tr("Exposure (ms)") : tr("Gain")), row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(edit, row, 2);
        auto* readBack = new QLabel;
        readBack->setObjectName(QString("ReadBack%1").arg(value));
        readBack->setMinimumWidth(150);
        grid->addWidget(readBack, row, 3);
        m_pSliders[value] = slider;
        m_pEdits[value] = edit;
        m_pReadBacks[value] = readBack;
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

bool CCameraSettingsDlg::OnApply() {
    for (int camera = 0; camera < kCameraCount; ++camera) {
        m_pSettings->m_nShutter[camera] = m_pSliders[camera * 2]->value();
        m_pSettings->m_nGain[camera] = m_pSliders[camera * 2 + 1]->value();
    }
    if (!RecordedSave("camera settings", TeachFiles(m_pSettings->GetProductFolder()),
                      [this] { return m_pSettings->SaveBmpIni(); })) {
        // Nothing was sent to the cameras: the window stays open with the operator's values.
        const std::string file = m_pSettings->GetProductFolder() + "BMP.ini";
        Report("could not save the camera settings to %s\n", file.c_str());
        QMessageBox::warning(this, windowTitle(),
                             tr("Not saved, could not write:") + "\n" +
                                 PathWithWriteProblem(QString::fromStdString(file)));
        return false;
    }
    // The capture service sees the saved file on its own; look for what the cameras took.
    for (int value = 0; value < kValueCount; ++value)
        m_nSaved[value] = m_pSliders[value]->value();
    m_bWaiting = true;
    m_nWaitedMs = 0;
    if (RefreshReadBack())
        m_bWaiting = false;
    else
        m_pReadBackTimer->start();
    return true;
}

void CCameraSettingsDlg::OnReadBackTimer() {
    m_nWaitedMs += kReadBackPollMs;
    if (RefreshReadBack() || m_nWaitedMs >= kReadBackWaitMs) {
        m_pReadBackTimer->stop();
        m_bWaiting = false;
    }
}

bool CCameraSettingsDlg::RefreshReadBack() {
    // A section left by a service that has gone may have been replaced by a new one.
    if (m_status.Map() && !m_status.IsServiceAlive(kServiceAliveNs)) {
        m_status.Unmap();
        m_status.Map();
    }
    const SCaptureStatus* status =
        m_status.IsServiceAlive(kServiceAliveNs) ? m_status.Get() : nullptr;
    bool taken = true;
    for (int value = 0; value < kValueCount; ++value) {
        const SReadBack readBack = ReadBackOf(status, value / 2, value % 2 == 0);
        QString text;
        switch (readBack.eKind) {
        case EReadBack::kValue:
            text = tr("camera: %1").arg(readBack.nValue);
            break;
        case EReadBack::kNotSupported:
            text = tr("camera: not supported");
            break;
        case EReadBack::kNotApplied:
            text = tr("camera: not applied");
            break;
        case EReadBack::kUnknown:
            text = tr("camera: unknown");
            break;
        }
        m_pReadBacks[value]->setText(text);
        // Only a running camera's read-back is worth waiting for.
        if (m_bWaiting && status != nullptr && readBack.eKind != EReadBack::kNotApplied &&
            readBack.nRequested >= 0 && readBack.nRequested != m_nSaved[value])
            taken = false;
    }
    return taken;
}

void CCameraSettingsDlg::OnOK() {
    if (OnApply())
        accept();
}
