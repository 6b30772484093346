/*
 * Passes overlay drawing calls to the imaging library's default graphics context, dropping a
 * figure when the buffer is 0 or a coordinate is out of range. The colour belongs to that shared
 * context and not to the canvas, so it has to be set before the figures that need it.
 */
#include "OverlayCanvas.h"

#include "imaging/Imaging.h"

#include <cstdlib>

namespace {

// Coordinates the imaging library accepts; figures beyond lie far outside any overlay.
bool Sane(std::initializer_list<long> values) {
    // The limit itself passes: 1048576 is accepted, 1048577 is not.
    for (long v : values)
        if (std::labs(v) > (1L << 20))
            return false;
    return true;
}

img::Id Id(long value) {
    return static_cast<img::Id>(value);
}

} // namespace

void CImagingCanvas::SetColor(long colour) {
    img::SetDrawColor(img::kDefault, static_cast<double>(colour));
}

void CImagingCanvas::Line(long x0, long y0, long x1, long y1) {
    if (m_lBuffer && Sane({x0, y0, x1, y1}))
        img::DrawLine(img::kDefault, Id(m_lBuffer), x0, y0, x1, y1);
}

void CImagingCanvas::Rect(long x0, long y0, long x1, long y1) {
    if (m_lBuffer && Sane({x0, y0, x1, y1}))
        img::DrawRect(img::kDefault, Id(m_lBuffer), x0, y0, x1, y1);
}

// A negative radius drops the arc, while a radius of 0 is still passed on.
void CImagingCanvas::Arc(ArcVariant, long cx, long cy, long rx, long ry, double a0, double a1) {
    // The library has one outline arc; both variants draw with it.
    if (m_lBuffer && rx >= 0 && ry >= 0 && Sane({cx, cy, rx, ry}))
        img::DrawArc(img::kDefault, Id(m_lBuffer), cx, cy, rx, ry, a0, a1);
}

void CImagingCanvas::Text(long x, long y, const std::string& text) {
    if (m_lBuffer && Sane({x, y}))
        img::DrawText(img::kDefault, Id(m_lBuffer), x, y, text);
}
