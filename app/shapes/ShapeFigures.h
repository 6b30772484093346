#pragma once
// The figures shapes are drawn with, in image pixels as doubles. Coordinates are truncated
// toward zero after adding 0.5 where noted; values far outside any image are kept finite and
// the figure is left to the canvas's clipping.
#include "OverlayCanvas.h"

#include <QPointF>

// Truncation toward zero of a coordinate, safe for huge and non-finite values (NaN gives 0).
long TruncCoord(double value);

// Three one-pixel lines: p to q rounded, the same one pixel right, and one pixel down.
void DrawThickLine(COverlayCanvas& canvas, QPointF p, QPointF q);
// An arc; from radius 500 on, int(a1 - a0) + 1 thick chords of one degree each.
void DrawShapeArc(COverlayCanvas& canvas, COverlayCanvas::ArcVariant variant, QPointF centre,
                  double radius, double a0, double a1);
// A circle of radius 2: DrawDot with variant 2, DrawCentreDot with variant 1.
void DrawDot(COverlayCanvas& canvas, QPointF p);
void DrawCentreDot(COverlayCanvas& canvas, QPointF p);
// A 5 x 5 pixel square outline around p.
void DrawBox(COverlayCanvas& canvas, QPointF p);
// Lines of half-length 4 across p, each drawn again one pixel right and down.
void DrawCross(COverlayCanvas& canvas, QPointF p);
void DrawLabel(COverlayCanvas& canvas, QPointF p, const std::string& text);
