/*
 * Draws the control's counter in its corner, adding the font's ascent because drawText takes a
 * baseline; mouse tracking reports moves without a button held.
 */
#include "DisplayCtrl.h"

#include <QPainter>

CDisplayCtrl::CDisplayCtrl(QWidget* parent) : QWidget(parent) {
    setObjectName("DisplayControl1000");
    setMouseTracking(true);
}

void CDisplayCtrl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFont font("Arial");
    font.setBold(true);
    font.setPointSizeF(8.5);
    painter.setFont(font);
    painter.setPen(Qt::red);
    painter.drawText(QPoint(1, 1 + painter.fontMetrics().ascent()), QString::number(m_nCounter));
}
