// The drag steps of a shape and the geometry each handle changes.
#include "Shape.h"

#include <cmath>

namespace {

double Distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

void CShape::DragEdge(int handle, QPointF mouse) {
    // The opposite edge's middle stays; the straight distance to the mouse is the new size.
    switch (handle) {
    case kEdgeLeft: {
        const QPointF f = GetHandlePos(kEdgeRight);
        m_dW = Distance(mouse, f);
        const QPointF c = f + Polar(m_dW / 2.0, m_dAngle + 180.0);
        m_dX = c.x();
        m_dY = c.y();
        break;
    }
    case kEdgeTop: {
        const QPointF f = GetHandlePos(kEdgeBottom);
        m_dH = Distance(mouse, f);
        const QPointF c = f + Polar(m_dH / 2.0, m_dAngle + 90.0);
        m_dX = c.x();
        m_dY = c.y();
        break;
    }
    case kEdgeRight: {
        const QPointF f = GetHandlePos(kEdgeLeft);
        m_dW = Distance(mouse, f);
        const QPointF c = f + Polar(m_dW / 2.0, m_dAngle);
        m_dX = c.x();
        m_dY = c.y();
        break;
    }
    case kEdgeBottom: {
        const QPointF f = GetHandlePos(kEdgeTop);
        m_dH = Distance(mouse, f);
        const QPointF c = f + Polar(m_dH / 2.0, m_dAngle - 90.0);
        m_dX = c.x();
        m_dY = c.y();
        break;
    }
    default:
        break;
    }
}

void CShape::ApplyDrag(int x, int y) {
    const QPoint& p = s_ptPress;
    const ShapeGeometry& s = s_rcSaved;
    switch (s_nActiveHandle) {
    case kMove:
        if (m_nKind == SHAPE_LINE) { // both ends move together
            m_dX = x + s.x - p.x();
            m_dY = y + s.y - p.y();
            m_dW = x + s.w - p.x();
            m_dH = y + s.h - p.y();
        } else if (m_nKind != SHAPE_ARC) {
            m_dX = x + s.x - p.x();
            m_dY = y + s.y - p.y();
        }
        break;
    case kRotate:
        m_dAngle = AngleOf(x, y);
        break;
    case kEdgeLeft:
    case kEdgeTop:
    case kEdgeRight:
    case kEdgeBottom:
        DragEdge(s_nActiveHandle, QPointF(x, y));
        break;
    case kArcStart: {
        double a = AngleOf(x, y);
        if (a < 0.0)
            a += 360.0;
        if (a > m_dEndAngle)
            a -= 360.0;
        m_dAngle = a;
        break;
    }
    case kArcEnd: {
        double a = AngleOf(x, y);
        if (a < 0.0)
            a += 360.0;
        if (a < m_dAngle)
            a += 360.0;
        m_dEndAngle = a;
        break;
    }
    case kArcMove:
        m_dX = s.x + (x - p.x());
        m_dY = s.y + (y - p.y());
        break;
    case kArcRadius:
        m_dW = Distance({m_dX, m_dY}, QPointF(x, y));
        break;
    case kLineFirst:
        m_dX = x;
        m_dY = y;
        break;
    case kLineSecond:
        m_dW = x;
        m_dH = y;
        break;
    default: // corners and no handle
        break;
    }
}

void CShape::BeginDrag(int x, int y) {
    if (Clipped(x, y) || s_nActiveHandle == kNoHandle)
        return;
    s_bDragging = true;
    s_ptPress = QPoint(x, y);
    s_rcSaved = ShapeGeometry{m_dX, m_dY, m_dW, m_dH};
}

void CShape::DragTo(int x, int y) {
    if (Clipped(x, y) || s_nActiveHandle == kNoHandle || !s_bDragging)
        return;
    Draw(true);
    ApplyDrag(x, y);
    Draw(false);
}

void CShape::EndDrag(int, int) {
    // No clip test here: a release beyond the image ends the drag as well, so the next shape
    // the hover selects cannot take mouse moves as a drag from this press point.
    if (s_nActiveHandle == kNoHandle && !s_bDragging)
        return;
    m_nColor = kColorGreen;
    s_bDragging = false;
    s_nActiveHandle = kNoHandle;
    Draw(false);
}
