#pragma once
// The flip window of one camera view: mirror its camera's image horizontally and vertically.
// "Apply" and "OK" send the two boxes out (FlipsChosen); the document stores them for the
// camera whose view is active at that moment and saves the image options.
#include <QDialog>

class QCheckBox;

class CFlipDlg : public QDialog {
    Q_OBJECT
public:
    // The window of view `viewNo` (1..3), its boxes showing the camera's flips, over `parent`.
    CFlipDlg(int viewNo, bool vertical, bool horizontal, QWidget* parent);

    QCheckBox* m_pVertical;
    QCheckBox* m_pHorizontal;

    void OnApply();
    void OnOK();

signals:
    void FlipsChosen(bool vertical, bool horizontal);
};
