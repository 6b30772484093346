/*
 * Holds one figure's geometry, works out where its handles lie and finds the one under the mouse.
 * HitTest leaves its result in process-wide state, from which SetCursorForHandle picks the cursor,
 * so the hit test has to run first. Handle positions are computed anew from centre, size and angle
 * on each request. Width and height mean different things for each kind, so the kind has to be
 * known before they are used.
 */
#include "Shape.h"

#include "HandleCursor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Polar(10, 90) gives about (0, -10), which is straight up on the screen.
QPointF Polar(double r, double angleDeg) {
    return {r * std::cos(angleDeg * kDegToRad), -r * std::sin(angleDeg * kDegToRad)};
}

// Takes the count as id without raising it, so shapes made in a row share an id until the count
// changes elsewhere or Assign sets one.
CShape::CShape() : m_nId(s_nShapeCount) {}

void CShape::Assign(const ShapeParams& params) {
    m_dX = params.X;
    m_dY = params.Y;
    m_dW = params.W;
    m_dH = params.H;
    m_dAngle = params.Angle;
    m_dEndAngle = params.EndAngle;
    m_nKind = params.Kind;
    m_nColor = params.Color;
    m_nId = params.Id;
    // One byte is kept back for the terminator. The cut counts bytes, so it can split a multi-byte
    // character.
    const std::size_t length = std::min(params.Name.size(), sizeof(m_szName) - 1);
    std::memcpy(m_szName, params.Name.data(), length);
    m_szName[length] = '\0';
}

ShapeParams CShape::Params() const {
    ShapeParams params;
    params.X = m_dX;
    params.Y = m_dY;
    params.W = m_dW;
    params.H = m_dH;
    params.Angle = m_dAngle;
    params.EndAngle = m_dEndAngle;
    params.Kind = m_nKind;
    params.Color = m_nColor;
    params.Id = m_nId;
    params.Name = m_szName;
    return params;
}

QPointF CShape::GetHandlePos(int handle) const {
    const QPointF c(m_dX, m_dY);
    // Half diagonal and the diagonal's angle to the width axis; the angle only for rectangles.
    const double d = std::sqrt(m_dW * m_dW + m_dH * m_dH) / 2.0;
    // A 100 x 100 rectangle gives 45 degrees, which puts its top right corner about 70.7 pixels
    // from the centre at the shape's angle plus 45.
    const double delta = m_nKind == SHAPE_RECT ? std::atan(m_dH / m_dW) * kRadToDeg : 0.0;
    switch (handle) {
    case kMove:
        // Width and height hold a line's second end, so this is the midpoint: (200, 200) and (100,
        // 250) give (150, 225).
        if (m_nKind == SHAPE_LINE)
            return {(m_dX + m_dW) / 2.0, (m_dY + m_dH) / 2.0};
        return c;
    case kRotate:
        // Lies 10 pixels inside the middle of the right edge: 40 pixels from the centre at width
        // 100.
        return c + Polar(m_dW / 2.0 - 10.0, m_dAngle);
    case kCornerTopLeft:
        return c + Polar(d, m_dAngle + 180.0 - delta);
    case kCornerTopRight:
        return c + Polar(d, m_dAngle + delta);
    case kCornerBottomRight:
        return c + Polar(d, m_dAngle - delta);
    case kCornerBottomLeft:
        return c + Polar(d, m_dAngle + 180.0 + delta);
    case kEdgeLeft:
        return c + Polar(m_dW / 2.0, m_dAngle + 180.0);
    case kEdgeTop:
        return c + Polar(m_dH / 2.0, m_dAngle + 90.0);
    case kEdgeRight:
        return c + Polar(m_dW / 2.0, m_dAngle);
    case kEdgeBottom:
        return c + Polar(m_dH / 2.0, m_dAngle + 270.0);
    case kArcStart:
        // An arc's width is its radius, so it is not halved as for a rectangle.
        return c + Polar(m_dW, m_dAngle);
    case kArcEnd:
        return c + Polar(m_dW, m_dEndAngle);
    case kLineSecond:
        return {m_dW, m_dH};
    default: // 13, 14, 15 and unknown numbers: the centre or first end
        return c;
    }
}

double CShape::AngleOf(double x, double y) const {
    // The y difference is reversed to undo the downward axis: a point straight above the centre
    // gives 90.
    return std::atan2(m_dY - y, x - m_dX) * kRadToDeg;
}

namespace {

double Distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

constexpr double kGrabDistance = 5.0;

} // namespace

bool CShape::HitTest(int x, int y) {
    // Cleared first so that a miss does not leave the handle of an earlier test active.
    s_nActiveHandle = kNoHandle;
    const QPointF mouse(x, y);
    // Stores the handle as it tests, so a chain of || stops at the first hit and keeps that one;
    // the order of the tests is the priority.
    auto near = [&](int handle) {
        if (Distance(mouse, GetHandlePos(handle)) < kGrabDistance) {
            s_nActiveHandle = handle;
            return true;
        }
        return false;
    };
    switch (m_nKind) {
    case SHAPE_DOT:
        return near(kMove);
    case SHAPE_LINE:
        // GetHandlePos has no case for kLineFirst; its default returns the first end. On a very
        // short line the midpoint wins over both ends.
        return near(kMove) || near(kLineFirst) || near(kLineSecond);
    case SHAPE_RECT:
        // The handles are tried before the move circle because it can cover them: at 100 x 100 the
        // circle's radius is 50 and this handle lies 40 from the centre.
        if (m_bRotatable && near(kRotate))
            return true;
        if (near(kEdgeLeft) || near(kEdgeTop) || near(kEdgeRight) || near(kEdgeBottom))
            return true;
        if (Distance(mouse, {m_dX, m_dY}) < std::min(m_dW, m_dH) / 2.0) {
            s_nActiveHandle = kMove;
            return true;
        }
        return false;
    case SHAPE_ARC: {
        if (near(kArcStart) || near(kArcEnd))
            return true;
        // AngleOf goes negative below the centre, while spans such as 0 to 360 do not, so -90
        // becomes 270.
        double t = AngleOf(x, y);
        if (t < 0.0)
            t += 360.0;
        const double d = Distance(mouse, {m_dX, m_dY});
        const bool inSpan = m_dAngle < t && t < m_dEndAngle;
        // The narrow band has to be tested before the wide one that contains it. For radius 120,
        // distances between 117 and 123 change the radius; the rest of 110 to 130, or less than 10
        // from the centre, moves the arc.
        if (inSpan && std::fabs(d - m_dW) < 3.0) {
            s_nActiveHandle = kArcRadius;
            return true;
        }
        if (inSpan && (std::fabs(d - m_dW) < 10.0 || d < 10.0)) {
            s_nActiveHandle = kArcMove;
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void CShape::SetRotatable(bool on) {
    // Erases while the old angle and flag still hold; after the change the figure painted over
    // would no longer match the one on the overlay.
    Draw(true);
    if (!on)
        m_dAngle = 0.0;
    m_bRotatable = on ? 1 : 0;
}

bool CShape::SetCursorForHandle() {
    switch (s_nActiveHandle) {
    case kMove:
    case kArcMove:
        CHandleCursor::Show(Qt::SizeAllCursor);
        return true;
    case kRotate:
    case kArcStart:
    case kArcEnd:
        CHandleCursor::Show(Qt::SizeVerCursor);
        return true;
    case kCornerTopLeft:
    case kCornerTopRight:
    case kCornerBottomRight:
    case kCornerBottomLeft:
    case kEdgeLeft:
    case kEdgeTop:
    case kEdgeRight:
    case kEdgeBottom:
    case kArcRadius:
    case kLineFirst:
    case kLineSecond:
        CHandleCursor::Show(Qt::CrossCursor);
        return true;
    // No cursor is asked for here, so CHandleCursor::EndEvent can give the widget its own back.
    default:
        return false;
    }
}

void CShape::SetDrawTarget(long overlay, long keyColor) {
    s_lOverlay = overlay;
    s_lKeyColor = keyColor;
}

void CShape::SetClip(bool clip, int width, int height) {
    s_bClip = clip;
    s_nImageWidth = width;
    s_nImageHeight = height;
}

// The draw target, the clip settings and the shape count are kept.
void CShape::ResetEditState() {
    s_nActiveHandle = kNoHandle;
    s_bDragging = false;
    s_ptPress = QPoint(0, 0);
    s_rcSaved = ShapeGeometry{};
}

bool CShape::Clipped(int x, int y) const {
    // Clipping starts switched on with a size of 0 x 0, so points with a positive x or y count as
    // clipped until SetClip supplies the image size.
    return s_bClip && (x > s_nImageWidth || y > s_nImageHeight);
}
