#pragma once
// The picture control of a target window: paints the picture centred at the window's opacity
// and offers the target's pop-up menu on the right button. GUI thread only.
#include <QElapsedTimer>
#include <QEvent>
#include <QPoint>
#include <QWidget>

class CTargetWnd;
class QMenu;

class CTargetPicture : public QWidget {
    Q_OBJECT
public:
    explicit CTargetPicture(CTargetWnd* target);

    // The target's menu: the opacity dialog, then "Hide Target / Swicth Menu".
    void BuildMenu(QMenu* menu);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Mouse events other than the right button go to the camera's display control beneath,
    // as `type` (the event's own type by default).
    bool ForwardMouse(QEvent* event, QEvent::Type type = QEvent::None);
    // Whether a left press is the second click of a double-click on the picture. The window
    // system does not make one of it here (the first press went on to the control), so the
    // picture tells it by the interval and distance the platform sets.
    bool IsSecondClick(const QMouseEvent* press);

    CTargetWnd* m_pTarget;
    QElapsedTimer m_lastLeftPress;
    QPoint m_lastLeftPressAt;
};
