/*
 * Paints the target's picture and passes the mouse on to the view's display control, so the view
 * goes on receiving it under the target. event() sorts the mouse events: a right press on a
 * picture opens the menu or asks the receiver for it, and the others go through ForwardMouse,
 * translated into the control's coordinates. IsSecondClick remembers the last left press so that a
 * quick second one can be sent as a double-click.
 */
#include "TargetPicture.h"

#include "CameraView.h"
#include "DisplayCtrl.h"
#include "TargetWnd.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

CTargetPicture::CTargetPicture(CTargetWnd* target) : QWidget(target), m_pTarget(target) {
    setObjectName("Picture1000");
    setMouseTracking(true);
}

void CTargetPicture::BuildMenu(QMenu* menu) {
    menu->addAction(tr("Target - Covering- layer transparency adjustment"), m_pTarget,
                    &CTargetWnd::OpenAlphaDialog);
    menu->addSeparator();
    menu->addAction(tr("Hide Target / Swicth Menu"), m_pTarget, &QWidget::hide);
}

void CTargetPicture::paintEvent(QPaintEvent*) {
    const QImage& picture = m_pTarget->Picture();
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(m_pTarget->ShownAlpha() / 255.0);
    // Centred. A picture larger than the widget gets a negative offset and loses the same amount
    // on both sides: a width of 100 with a picture 140 wide gives x = -20.
    painter.drawImage(QPoint((width() - picture.width()) / 2, (height() - picture.height()) / 2),
                      picture);
}

bool CTargetPicture::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && IsSecondClick(mouse))
            return ForwardMouse(event, QEvent::MouseButtonDblClick);
        if (mouse->button() != Qt::RightButton || m_pTarget->Picture().isNull())
            return ForwardMouse(event);
        if (m_pTarget->HasMenuReceiver()) {
            emit m_pTarget->MenuRequested(mouse->globalPosition().toPoint());
            return true;
        }
        // exec returns when the menu closes, so a menu on the stack lives long enough.
        QMenu menu(this);
        BuildMenu(&menu);
        menu.exec(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonDblClick:
        m_lastLeftPress.invalidate(); // one double-click, not a second from the next press
        return ForwardMouse(event);
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        return ForwardMouse(event);
    case QEvent::ContextMenu: // the menu opened on the press
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

bool CTargetPicture::IsSecondClick(const QMouseEvent* press) {
    const QPoint at = press->globalPosition().toPoint();
    const bool second =
        m_lastLeftPress.isValid() &&
        m_lastLeftPress.elapsed() < QApplication::doubleClickInterval() &&
        (at - m_lastLeftPressAt).manhattanLength() <= QApplication::startDragDistance();
    if (second) {
        // Forgetting the first press of the pair makes a third quick press count as a new first
        // one.
        m_lastLeftPress.invalidate();
    } else {
        m_lastLeftPress.start();
        m_lastLeftPressAt = at;
    }
    return second;
}

bool CTargetPicture::ForwardMouse(QEvent* event, QEvent::Type type) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    QWidget* control = m_pTarget->View()->DisplayControl();
    const QPointF global = mouse->globalPosition();
    // With type None the event keeps its own type; a second left press passes MouseButtonDblClick
    // instead.
    QMouseEvent forwarded(type == QEvent::None ? mouse->type() : type,
                          control->mapFromGlobal(global), global, mouse->button(), mouse->buttons(),
                          mouse->modifiers());
    QApplication::sendEvent(control, &forwarded);
    return true;
}
