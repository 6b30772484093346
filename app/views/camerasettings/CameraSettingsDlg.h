#pragma once
// The camera settings window ("像机设置"): a slider and an edit for the exposure and the gain
// of each of the three cameras. It keeps no values of its own: it starts from the product
// settings and "应用" / "确定" store the slider positions back and save "BMP.ini".
//
// Modeless. The caller owns the lifetime: it sets Qt::WA_DeleteOnClose and watches
// destroyed(); "确定", "取消", the close box and Escape all close the window.
// GUI thread only. `settings` must outlive the window.
#include <QDialog>

#include <array>

class CProductSettings;
class QLineEdit;
class QSlider;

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

    void OnApply();
    void OnOK();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* BuildCameraBox(int camera);
    void ApplyEditToSlider(int value);

    CProductSettings* m_pSettings;
    std::array<QSlider*, kValueCount> m_pSliders{};
    std::array<QLineEdit*, kValueCount> m_pEdits{};
};
