#pragma once
// The port test window (dialog 143, "端口设置"), modeless: sixteen input boxes refreshed from
// the output card every 10 ms and sixteen output boxes that switch the card's lines by hand.
// "退出", the close box and Escape all close it; the caller sets WA_DeleteOnClose and learns of
// the end from destroyed(). A simulated card is marked "SIMULATED" beside "退出".
// GUI thread only.
#include <QDialog>

class COutputCard;
class QCheckBox;
class QTimer;

class CPortDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 143;
    static constexpr int kRefreshMs = 10;

    // card: not owned and must outlive the window; null gives boxes that switch nothing.
    CPortDlg(COutputCard* card, QWidget* parent);

    QCheckBox* InputBox(int n) const { return m_pInputs[n]; }
    QCheckBox* OutputBox(int n) const { return m_pOutputs[n]; }

private:
    void OnRefresh();
    void OnOutputClicked(int bit, bool on);

    COutputCard* m_pCard;
    QTimer* m_pRefresh;
    QCheckBox* m_pInputs[16];
    QCheckBox* m_pOutputs[16];
};
