// A rectangle region and its handles on a view's overlay. The overlay has the image's size;
// a reducing display (negative magnification) shows only every |m|-th pixel, so one-pixel
// figures are repeated at neighbouring offsets to stay visible.
#include "RoiRect.h"

#include "Imlux.h"
#include "OverlayCanvas.h"
#include "Shape.h"

#include <cstdlib>

namespace {

// The offset shifts the whole outline without changing its size.
void Outline(COverlayCanvas& canvas, const ImageRect& r, int dx, int dy) {
    canvas.Rect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

void HandleFigures(COverlayCanvas& canvas, const ImageRect& rect, int magnify, long colour) {
    canvas.SetColor(colour);
    const int m = std::abs(magnify);
    // With magnify -4 the radius is 8 image pixels, which is 2 pixels on the reduced display.
    const long radius = magnify >= 0 ? 1 : 2 * m;
    for (int handle :
         {CRoiRect::kRoiTop, CRoiRect::kRoiBottom, CRoiRect::kRoiLeft, CRoiRect::kRoiRight}) {
        const QPoint p = CRoiRect::HandlePoint(rect, handle);
        canvas.Arc(COverlayCanvas::kArc1, p.x(), p.y(), radius, radius, 0.0, 360.0);
    }
    const QPoint c = CRoiRect::HandlePoint(rect, CRoiRect::kRoiCentre);
    if (magnify >= 0) {
        canvas.Line(c.x() - 4, c.y(), c.x() + 4, c.y());
        canvas.Line(c.x(), c.y() - 4, c.x(), c.y() + 4);
        return;
    }
    const int half = 4 * m;
    // Draws 2m parallel lines per arm: with magnify -4 the offsets run from -4 to 3, so a display
    // that shows every fourth pixel meets two of them.
    for (int d = -m; d <= m - 1; ++d) {
        canvas.Line(c.x() - half, c.y() + d, c.x() + half, c.y() + d);
        canvas.Line(c.x() + d, c.y() - half, c.x() + d, c.y() + half);
    }
}

} // namespace

// Erasing repaints the same lines in the key colour, so it needs the rectangle and magnification
// they were drawn with; otherwise old lines stay behind.
void DrawRoiRect(const CImlux& imlux, const ImageRect& rect, int magnify, bool erase) {
    CImagingCanvas canvas(imlux.m_lOverlay);
    canvas.SetColor(erase ? imlux.m_lKeyColor : kColorRed);
    Outline(canvas, rect, 0, 0);
    if (magnify >= 0)
        return;
    const int m = std::abs(magnify);
    // The offsets run from -2 to 3 for magnify -4 and from 0 to 1 for -2, which is at least |m|
    // neighbours, so each side meets a displayed pixel. Shifting x thickens the upright sides and
    // shifting y the level ones.
    for (int d = -std::abs(magnify + 2); d <= m - 1; ++d) {
        Outline(canvas, rect, d, 0);
        Outline(canvas, rect, 0, d);
    }
}

void DrawRoiHandles(const CImlux& imlux, const ImageRect& rect, int magnify) {
    CImagingCanvas canvas(imlux.m_lOverlay);
    HandleFigures(canvas, rect, magnify, kColorMagenta);
}

void EraseRoiHandles(const CImlux& imlux, const ImageRect& rect, int magnify) {
    CImagingCanvas canvas(imlux.m_lOverlay);
    HandleFigures(canvas, rect, magnify, imlux.m_lKeyColor);
}
