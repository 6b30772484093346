// Graphics contexts and the figures they draw into buffers (normally a display's overlay).
#include "imaging/Pixels.h"
#include "imaging/TextRaster.h"

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace img {

using namespace detail;

namespace {

// Runs a drawing on the buffer with the context's colour, then repaints its displays.
template <class F> bool Draw(Id graphics, Id buffer, const char* op, F&& figure) {
    // Held for the whole figure, so neither the context's settings nor the buffer can change under
    // it. The buffer is looked up only if the context was found, so a call with two bad
    // identifiers is refused at the first.
    Guard g(Lock());
    GraphicsObj* gc = FindGraphics(graphics, op);
    BufferObj* b = gc ? FindBuffer(buffer, op) : nullptr;
    if (!b)
        return false;
    // The context keeps plain numbers and they are converted here for each figure, because one
    // context may draw into both one-band and colour buffers.
    const cv::Scalar colour = ColourOf(*b, gc->colour);
    const cv::Scalar back = ColourOf(*b, gc->backColour);
    bool ok = true;
    OnPixels(*b, true, [&](cv::Mat& m) { ok = figure(m, colour, gc->opaqueText, back); });
    // A figure that refuses its arguments does so before it draws, so there is nothing to repaint.
    if (ok)
        Touched(*b);
    return ok;
}

// Narrows to int, so the figures run SaneCoordinates on the values first.
cv::Point P(long x, long y) {
    return cv::Point(int(x), int(y));
}

// Accepts -1,048,576 to 1,048,576, both ends included. Points outside the buffer are allowed,
// since figures are clipped; the bound keeps the narrowing in P and sums such as position plus
// text size far from int overflow.
bool SaneCoordinates(std::initializer_list<long> values) {
    for (long v : values)
        if (v < -(1L << 20) || v > (1L << 20))
            return false;
    return true;
}

// Returns false only for angles that are not finite, and then draws nothing. Because of the
// opposite turning sense, an arc from 0 to 90 goes to OpenCV as -90 to 0, the upper right quarter.
bool ArcFigure(cv::Mat& m, const cv::Scalar& colour, long cx, long cy, long rx, long ry,
               double start, double end, int thickness) {
    // Must come first: fmod of an infinity is NaN, and comparisons with NaN are false, so the
    // steps below would let it through.
    if (!std::isfinite(start) || !std::isfinite(end))
        return false;
    // Tested before the angles are reduced; otherwise 0 to 360 would become 0 to 0 and lose the
    // whole ellipse.
    if (end - start >= 360.0) {
        start = 0;
        end = 360;
    } else { // both into [0, 360), then the end after the start: any size of angle, no loop
        // fmod keeps the sign, hence the additions that follow. From -90 to 90: start becomes 270,
        // end stays 90 and is then raised to 450, a sweep of 180. From 350 to 370: end becomes 10,
        // then 370, a sweep of 20.
        start = std::fmod(start, 360.0);
        end = std::fmod(end, 360.0);
        start += start < 0 ? 360.0 : 0.0;
        end += end < 0 ? 360.0 : 0.0;
        end += end < start ? 360.0 : 0.0;
    }
    // The drawing routine turns clockwise on screen; ours turn counter-clockwise.
    cv::ellipse(m, P(cx, cy), cv::Size(int(rx), int(ry)), 0.0, -end, -start, colour, thickness,
                cv::LINE_8);
    return true;
}

} // namespace

Id NewGraphics(Id system) {
    Guard g(Lock());
    if (!CheckSystem(system, "NewGraphics"))
        return kNone;
    return Add(std::make_unique<GraphicsObj>(), system);
}

// Any number is stored as given; it is interpreted when a figure is drawn, and figures already
// drawn keep their colour.
bool SetDrawColor(Id graphics, double colour) {
    Guard g(Lock());
    GraphicsObj* gc = FindGraphics(graphics, "SetDrawColor");
    if (!gc)
        return false;
    gc->colour = colour;
    return true;
}

bool SetGraphicsOption(Id graphics, long code, double value) {
    Guard g(Lock());
    GraphicsObj* gc = FindGraphics(graphics, "SetGraphicsOption");
    if (!gc)
        return false;
    // Exact comparison of doubles works because both constants are whole numbers that a double
    // holds exactly. Any other value for this code drops through to the refusal at the end.
    if (code == kGfxTextBackground && (value == kGfxTransparent || value == kGfxOpaque)) {
        gc->opaqueText = value == kGfxOpaque;
        return true;
    }
    // Takes any value; it shows only in text drawn while opaqueText is set.
    if (code == kGfxBackColor) {
        gc->backColour = value;
        return true;
    }
    return Fail("SetGraphicsOption", "unknown code or value");
}

bool DrawLine(Id graphics, Id buffer, long x0, long y0, long x1, long y1) {
    return Draw(graphics, buffer, "DrawLine", [&](cv::Mat& m, const cv::Scalar& c, bool, auto) {
        if (!SaneCoordinates({x0, y0, x1, y1}))
            return Fail("DrawLine", "coordinates out of range");
        cv::line(m, P(x0, y0), P(x1, y1), c, 1, cv::LINE_8);
        return true;
    });
}

bool DrawRect(Id graphics, Id buffer, long x0, long y0, long x1, long y1) {
    return Draw(graphics, buffer, "DrawRect", [&](cv::Mat& m, const cv::Scalar& c, bool, auto) {
        if (!SaneCoordinates({x0, y0, x1, y1}))
            return Fail("DrawRect", "coordinates out of range");
        cv::rectangle(m, P(x0, y0), P(x1, y1), c, 1, cv::LINE_8);
        return true;
    });
}

bool DrawRectSized(Id graphics, Id buffer, long x, long y, long width, long height) {
    if (width < 1 || height < 1) {
        Guard g(Lock());
        return Fail("DrawRectSized", "width and height must be at least 1");
    }
    // Both corners are drawn, hence the -1: x = 10 with width 5 covers columns 10 to 14. DrawRect
    // takes the lock and checks the range.
    return DrawRect(graphics, buffer, x, y, x + width - 1, y + height - 1);
}

bool DrawArc(Id graphics, Id buffer, long cx, long cy, long rx, long ry, double startDeg,
             double endDeg) {
    return Draw(graphics, buffer, "DrawArc", [&](cv::Mat& m, const cv::Scalar& c, bool, auto) {
        // cv::ellipse throws on negative axes, so they are refused here; a radius of 0 is allowed.
        if (rx < 0 || ry < 0 || !SaneCoordinates({cx, cy, rx, ry}))
            return Fail("DrawArc", "bad centre or radius");
        // Fail runs only when ArcFigure returns false, and its own false becomes the result of the
        // figure.
        return ArcFigure(m, c, cx, cy, rx, ry, startDeg, endDeg, 1) ||
               Fail("DrawArc", "bad angles");
    });
}

bool FillArc(Id graphics, Id buffer, long cx, long cy, long rx, long ry, double startDeg,
             double endDeg) {
    return Draw(graphics, buffer, "FillArc", [&](cv::Mat& m, const cv::Scalar& c, bool, auto) {
        if (rx < 0 || ry < 0 || !SaneCoordinates({cx, cy, rx, ry}))
            return Fail("FillArc", "bad centre or radius");
        // FILLED in place of a thickness makes OpenCV fill the sector out from the centre.
        return ArcFigure(m, c, cx, cy, rx, ry, startDeg, endDeg, cv::FILLED) ||
               Fail("FillArc", "bad angles");
    });
}

bool DrawText(Id graphics, Id buffer, long x, long y, const std::string& utf8) {
    return Draw(graphics, buffer, "DrawText",
                [&](cv::Mat& m, const cv::Scalar& c, bool opaque, const cv::Scalar& back) {
                    if (!SaneCoordinates({x, y}))
                        return Fail("DrawText", "position out of range");
                    cv::Mat mask = RenderText(utf8);
                    // Text that renders to nothing counts as success, as does a box wholly outside
                    // the buffer.
                    if (mask.empty())
                        return true;
                    cv::Rect box(int(x), int(y), mask.cols, mask.rows);
                    cv::Rect clipped = box & cv::Rect(0, 0, m.cols, m.rows);
                    if (clipped.empty())
                        return true;
                    cv::Mat target = m(clipped);
                    // Shifts the clipped box into the mask's own coordinates. With x = -3 and a
                    // mask 20 wide, clipped starts at column 0 and is 17 wide, and part starts at
                    // mask column 3, so the glyphs are cut, not moved.
                    cv::Mat part = mask(clipped - box.tl());
                    // The background has to go in before the glyphs, or it would cover them.
                    // target is a view into m, so both fills write straight to the buffer.
                    if (opaque)
                        target.setTo(back);
                    target.setTo(c, part);
                    return true;
                });
}

} // namespace img
