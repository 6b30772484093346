#pragma once
// The flip window of one camera view: mirror its camera's image horizontally and vertically.
// "Apply" and "OK" store the two boxes for the camera whose view is active at that moment and
// save the image options.
#include <QDialog>

class QCheckBox;
class CCameraView;
class CTorvaneDoc;

class CFlipDlg : public QDialog {
    Q_OBJECT
public:
    CFlipDlg(CTorvaneDoc* doc, CCameraView* view);

    QCheckBox* m_pVertical;
    QCheckBox* m_pHorizontal;

    void OnApply();
    void OnOK();

private:
    CTorvaneDoc* m_pDoc;
};
