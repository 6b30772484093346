/*
 * Turns figures given in double coordinates into whole-pixel calls on the canvas. Each coordinate
 * passes TruncCoord, directly or through Round, which adds 0.5 first. The dots are small arcs
 * drawn by DrawShapeArc, and that function falls back on DrawThickLine for large radii.
 */
#include "ShapeFigures.h"

#include "Shape.h"

#include <algorithm>
#include <cmath>

long TruncCoord(double value) {
    // Tested first because clamp would hand NaN on, and converting it to long is undefined.
    if (std::isnan(value))
        return 0;
    // Far beyond any overlay, yet inside long: the canvas skips such figures.
    constexpr double kLimit = 1e9;
    return static_cast<long>(std::clamp(value, -kLimit, kLimit));
}

namespace {

// Halves go up for positive values, 2.5 to 3, but the cast cuts toward zero: -1.2 becomes -0.7 and
// then 0.
long Round(double value) {
    return TruncCoord(value + 0.5);
}

} // namespace

void DrawThickLine(COverlayCanvas& canvas, QPointF p, QPointF q) {
    const long x0 = Round(p.x()), y0 = Round(p.y()), x1 = Round(q.x()), y1 = Round(q.y());
    canvas.Line(x0, y0, x1, y1);
    canvas.Line(x0 + 1, y0, x1 + 1, y1);
    canvas.Line(x0, y0 + 1, x1, y1 + 1);
}

void DrawShapeArc(COverlayCanvas& canvas, COverlayCanvas::ArcVariant variant, QPointF centre,
                  double radius, double a0, double a1) {
    if (radius < 500.0) {
        const long r = Round(radius);
        canvas.Arc(variant, Round(centre.x()), Round(centre.y()), r, r, a0, a1);
        return;
    }
    // A large radius as one-degree chords; the last one ends a degree past a1. The count is
    // held to two turns so a corrupt angle cannot stall the drawing.
    const double span = std::clamp(a1 - a0, -1.0, 720.0);
    // A span of 90.5 gives 91 chords. An end angle 30 below the start is clamped to -1, which
    // gives none.
    const int count = static_cast<int>(span) + 1;
    for (int i = 0; i < count; ++i)
        DrawThickLine(canvas, centre + Polar(radius, a0 + i), centre + Polar(radius, a0 + i + 1));
}

void DrawDot(COverlayCanvas& canvas, QPointF p) {
    DrawShapeArc(canvas, COverlayCanvas::kArc2, p, 2.0, 0.0, 360.0);
}

void DrawCentreDot(COverlayCanvas& canvas, QPointF p) {
    DrawShapeArc(canvas, COverlayCanvas::kArc1, p, 2.0, 0.0, 360.0);
}

// Adding 2.5 and truncating equals Round(p + 2), so a centre of 10 gives 8 and 12.
void DrawBox(COverlayCanvas& canvas, QPointF p) {
    canvas.Rect(Round(p.x() - 2.0), Round(p.y() - 2.0), TruncCoord(p.x() + 2.5),
                TruncCoord(p.y() + 2.5));
}

// No 0.5 is added here: 10.7 puts the centre at 10 and the arms from 6 to 14.
void DrawCross(COverlayCanvas& canvas, QPointF p) {
    const long x0 = TruncCoord(p.x() - 4.0), x1 = TruncCoord(p.x() + 4.0);
    const long y0 = TruncCoord(p.y() - 4.0), y1 = TruncCoord(p.y() + 4.0);
    const long x = TruncCoord(p.x()), y = TruncCoord(p.y());
    canvas.Line(x0, y, x1, y);
    canvas.Line(x, y0, x, y1);
    canvas.Line(x0 + 1, y + 1, x1 + 1, y + 1);
    canvas.Line(x + 1, y0 + 1, x + 1, y1 + 1);
}

void DrawLabel(COverlayCanvas& canvas, QPointF p, const std::string& text) {
    canvas.Text(TruncCoord(p.x()), TruncCoord(p.y()), text);
}
