#pragma once
// The camera settings window ("像机设置"): a slider and an edit for the exposure and the gain
// of each of the three cameras. It keeps no values of its own: it starts from the product
// settings and "应用" / "确定" store the slider positions back and save "BMP.ini".
//
// Beside each slider the window shows what the camera took ("camera: 1200", "camera: not
// supported"), read from the capture status section at opening and again after "应用": the
// service applies a saved file within a fraction of a second, so the window looks a few times
// during one second (timer, the window stays usable) until the read-back of the new values
// is in. "确定" closes the window; it shows the new read-back when opened again.
//
// Modeless. The caller owns the lifetime: it sets Qt::WA_DeleteOnClose and watches
// destroyed(); "确定", "取消", the close box and Escape all close the window.
// GUI thread only. `settings` must outlive the window.
#include "CaptureStatus.h"

#include <QDialog>

#include <array>

class CProductSettings;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;

class CCameraSettingsDlg : public QDialog {
    Q_OBJECT
public:
    // Values in the order the window edits them: camera 1 exposure, camera 1 gain, camera 2
    // exposure, ... camera 3 gain.
    static constexpr int kValueCount = 6;
    static constexpr int kShutterMin = 4;
    static constexpr int kShutterMax = 10000;
    static constexpr int kGainMin = 100;
    static constexpr int kGainMax = 1023;

    CCameraSettingsDlg(CProductSettings* settings, QWidget* parent);

    QSlider* Slider(int value) const { return m_pSliders.at(value); }
    QLineEdit* Edit(int value) const { return m_pEdits.at(value); }
    // The "camera: ..." text beside the slider.
    QLabel* ReadBackLabel(int value) const { return m_pReadBacks.at(value); }

    // How often and how long the window looks for the read-back after "应用".
    static constexpr int kReadBackPollMs = 50;
    static constexpr int kReadBackWaitMs = 1000;

    // Saves the values to the product's "BMP.ini"; false, said on screen and in the log, when
    // the file could not be written ("确定" then leaves the window open).
    bool OnApply();
    void OnOK();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildCameraBox(int camera);
    void ApplyEditToSlider(int value);
    // Shows the read-back of every value; true when each camera's service has taken the slider
    // positions as they were saved (or there is nothing to wait for).
    bool RefreshReadBack();
    void OnReadBackTimer();

    CProductSettings* m_pSettings;
    std::array<QSlider*, kValueCount> m_pSliders{};
    std::array<QLineEdit*, kValueCount> m_pEdits{};
    std::array<QLabel*, kValueCount> m_pReadBacks{};
    std::array<int, kValueCount> m_nSaved{}; // the slider positions of the last "应用"
    bool m_bWaiting = false;
    int m_nWaitedMs = 0;
    QTimer* m_pReadBackTimer;
    CCaptureStatusReader m_status;
};
