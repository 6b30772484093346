#pragma once
// Where the overlay figures go: one-pixel drawing operations in integer image pixels and an
// overlay colour (0..255). The station draws on a display overlay through the imaging library
// (CImagingCanvas); a test may record the calls instead.
#include <string>

class COverlayCanvas {
public:
    enum ArcVariant { kArc1 = 1, kArc2 = 2 };

    virtual ~COverlayCanvas() = default;
    virtual void SetColor(long colour) = 0;
    virtual void Line(long x0, long y0, long x1, long y1) = 0;
    // Outline between two corners, both included.
    virtual void Rect(long x0, long y0, long x1, long y1) = 0;
    // Arc of the given radii around (cx, cy) from a0 to a1 degrees, counter-clockwise.
    virtual void Arc(ArcVariant variant, long cx, long cy, long rx, long ry, double a0,
                     double a1) = 0;
    // Text whose box has its top-left corner at (x, y).
    virtual void Text(long x, long y, const std::string& text) = 0;
};

// Draws with the imaging library's default graphics context into one buffer (normally a
// display overlay). Figures with coordinates far outside any image (beyond 2^20) are skipped.
class CImagingCanvas : public COverlayCanvas {
public:
    explicit CImagingCanvas(long buffer) : m_lBuffer(buffer) {}
    void SetColor(long colour) override;
    void Line(long x0, long y0, long x1, long y1) override;
    void Rect(long x0, long y0, long x1, long y1) override;
    void Arc(ArcVariant variant, long cx, long cy, long rx, long ry, double a0, double a1) override;
    void Text(long x, long y, const std::string& text) override;

private:
    long m_lBuffer;
};
