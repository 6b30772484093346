#pragma once
// The demo's window: one pane per card side by side and a status line. S saves each card's
// current frame as a BMP file in the current folder.
#include <QWidget>

class CDemoGrabber;
class QLabel;

class CDemoWindow : public QWidget {
    Q_OBJECT
public:
    CDemoWindow(CDemoGrabber& grabber, int cards, QSize paneSize);
    // The panes to give to CGrablet::SetWindow, card 0 first.
    QWidget* const* Panes() const { return m_panes; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SaveFrames();
    void ShowCount();

    CDemoGrabber& m_grabber;
    int m_nCards;
    QWidget* m_panes[4] = {};
    QLabel* m_pStatus;
    QString m_strSaved;
};
