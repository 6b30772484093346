/*
 * Lays a coloured band over a camera view, reusing one child widget per viewport. Show and
 * ShowStopped choose text and colour, Place finds or makes the mark and works out the band, and
 * Apply changes only what differs, so repeated calls cause no needless repaints. The viewport owns
 * the mark as its Qt parent.
 */
#include "SignalMark.h"

#include "HealthText.h"

#include <QPainter>
#include <algorithm>

CSignalMark::CSignalMark(QWidget* viewport) : QWidget(viewport) {
    setObjectName("SignalMark");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Painted edge to edge: Qt leaves it out of the repaints of the picture beneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(kBandHeight / 2);
    setFont(bold);
    // Hidden explicitly, so that showing the viewport does not bring up a mark still without text
    // or place.
    hide();
}

CSignalMark* CSignalMark::Find(QWidget* viewport) {
    // Direct children only: a mark deeper down belongs to another widget.
    return viewport ? viewport->findChild<CSignalMark*>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
}

CSignalMark* CSignalMark::Show(QWidget* viewport, const QRect& picture, const char* name,
                               ESlotHealth health) {
    if (!viewport)
        return nullptr;
    CSignalMark* mark = Find(viewport);
    // The mark is hidden, not deleted, and a view that was always live never gets one.
    if (health == ESlotHealth::kLive) {
        if (mark && mark->isVisible())
            mark->hide();
        return mark;
    }
    return Place(viewport, picture, SignalMarkText(QString::fromLatin1(name), health),
                 QColor(200, 0, 0));
}

CSignalMark* CSignalMark::ShowStopped(QWidget* viewport, const QRect& picture, const char* name) {
    if (!viewport)
        return nullptr;
    return Place(viewport, picture, StoppedMarkText(QString::fromLatin1(name)),
                 QColor(190, 110, 0));
}

CSignalMark* CSignalMark::Place(QWidget* viewport, const QRect& picture, const QString& text,
                                const QColor& colour) {
    CSignalMark* mark = Find(viewport);
    if (!mark)
        mark = new CSignalMark(viewport);
    // The visible part of the picture; the whole viewport when the picture lies outside it.
    QRect visible = picture.intersected(viewport->rect());
    if (visible.isEmpty())
        visible = viewport->rect();
    // A picture of 800x600 at (-100, -50) in a 640x480 viewport gives a band of 640x40 at (0, 0);
    // a picture 30 high gets a band of 30.
    const QRect band(visible.left(), visible.top(), visible.width(),
                     std::min(kBandHeight, visible.height()));
    mark->Apply(text, band, colour);
    return mark;
}

void CSignalMark::Apply(const QString& text, const QRect& geometry, const QColor& colour) {
    if (text != m_strText || colour != m_colour) {
        m_strText = text;
        m_colour = colour;
        update();
    }
    if (geometry != this->geometry())
        setGeometry(geometry);
    // Above the display control and a target window shown after the mark.
    const QObjectList& siblings = parentWidget()->children();
    // Qt keeps children in stacking order, topmost last, so the first widget from the back
    // decides. raise() reorders this very list, so the loop must end right after it.
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        if ((*it)->isWidgetType()) {
            if (*it != this)
                raise();
            break;
        }
    }
    if (!isVisible())
        show();
}

void CSignalMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Must cover the whole widget: with WA_OpaquePaintEvent Qt does not clear the background
    // first.
    painter.fillRect(rect(), m_colour);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_strText);
}
