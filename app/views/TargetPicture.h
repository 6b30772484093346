#pragma once
// The picture control of a target window: paints the picture centred at the window's opacity
// and offers the target's pop-up menu on the right button. GUI thread only.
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
    // Mouse events other than the right button go to the camera's display control beneath.
    bool ForwardMouse(QEvent* event);

    CTargetWnd* m_pTarget;
};
