// A shape's figure on the overlay: outline, grab handles and label.
#include "Shape.h"

#include "OverlayCanvas.h"
#include "ShapeFigures.h"

#include <cmath>
#include <cstdio>

// Opens a canvas on the overlay all shapes share and passes the overlay's key colour on. A zero
// overlay handle ends the call first, so m_szName is not refreshed either.
void CShape::Draw(bool erase) {
    if (!s_lOverlay)
        return;
    CImagingCanvas canvas(s_lOverlay);
    DrawOn(canvas, erase, s_lKeyColor);
}

// Erasing runs the same code with each colour replaced by keyColor, so it covers the old figure
// only while geometry and label are those last drawn. DragTo therefore erases before ApplyDrag
// changes the members.
void CShape::DrawOn(COverlayCanvas& canvas, bool erase, long keyColor) {
    auto colour = [&](long value) { canvas.SetColor(erase ? keyColor : value); };
    switch (m_nKind) {
    case SHAPE_DOT:
        colour(kColorRed);
        DrawCross(canvas, GetHandlePos(kMove));
        std::snprintf(m_szName, sizeof(m_szName), "dot_%d", m_nId);
        DrawLabel(canvas, GetHandlePos(kMove), m_szName);
        break;
    case SHAPE_LINE: {
        colour(m_nColor);
        DrawThickLine(canvas, GetHandlePos(kLineFirst), GetHandlePos(kLineSecond));
        DrawCentreDot(canvas, GetHandlePos(kMove));
        // A line keeps its second end in m_dW and m_dH, not a size: (10, 20) to (13, 24) gives 5,
        // and with id 7 the label reads "line_7 [5.0]".
        const double length = std::hypot(m_dX - m_dW, m_dY - m_dH);
        std::snprintf(m_szName, sizeof(m_szName), "line_%d [%3.1f]", m_nId, length);
        DrawLabel(canvas, GetHandlePos(kMove), m_szName);
        colour(kColorYellow);
        DrawLabel(canvas, GetHandlePos(kLineFirst), "D1");
        DrawLabel(canvas, GetHandlePos(kLineSecond), "D2");
        colour(kColorMagenta);
        DrawDot(canvas, GetHandlePos(kLineFirst));
        DrawDot(canvas, GetHandlePos(kLineSecond));
        break;
    }
    case SHAPE_RECT: {
        colour(kColorYellow);
        for (int edge : {kEdgeLeft, kEdgeTop, kEdgeRight, kEdgeBottom})
            DrawDot(canvas, GetHandlePos(edge));
        const QPointF topLeft = GetHandlePos(kCornerTopLeft);
        colour(kColorRed);
        DrawBox(canvas, topLeft);
        colour(m_nColor);
        const QPointF corners[4] = {topLeft, GetHandlePos(kCornerTopRight),
                                    GetHandlePos(kCornerBottomRight),
                                    GetHandlePos(kCornerBottomLeft)};
        // The modulo closes the outline: the side for i = 3 runs from corner 3 back to corner 0.
        for (int i = 0; i < 4; ++i)
            DrawThickLine(canvas, corners[i], corners[(i + 1) % 4]);
        // The other kinds rebuild m_szName from the id on every draw; a rectangle shows the name
        // it already holds.
        DrawLabel(canvas, QPointF(topLeft.x(), topLeft.y() - 15.0), m_szName);
        if (m_bRotatable) {
            DrawCentreDot(canvas, GetHandlePos(kMove));
            colour(kColorBlue);
            DrawBox(canvas, GetHandlePos(kRotate));
        }
        break;
    }
    case SHAPE_ARC: {
        colour(kColorMagenta);
        DrawDot(canvas, GetHandlePos(kArcStart));
        DrawBox(canvas, GetHandlePos(kArcEnd));
        colour(m_nColor);
        const QPointF centre = GetHandlePos(kArcMove);
        DrawCentreDot(canvas, centre);
        // For an arc m_dW is the radius and the two angles are its limits in degrees.
        DrawShapeArc(canvas, COverlayCanvas::kArc1, centre, m_dW, m_dAngle, m_dEndAngle);
        std::snprintf(m_szName, sizeof(m_szName), "C%d", m_nId);
        DrawLabel(canvas, centre, m_szName);
        colour(kColorMagenta);
        DrawLabel(canvas, GetHandlePos(kArcStart), "S");
        DrawLabel(canvas, GetHandlePos(kArcEnd), "E");
        break;
    }
    default:
        break;
    }
}
