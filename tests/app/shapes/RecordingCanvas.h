/*
 * Stands in for a drawing surface and turns each drawing call into a list entry that tests can
 * count, search or index. SetColor adds no entry; it only changes the colour stamped on the calls
 * that follow, so the list order is the drawing order.
 */
#pragma once
// A canvas that keeps every call, with the colour current at the time.
#include "OverlayCanvas.h"

#include <string>
#include <vector>

class CRecordingCanvas : public COverlayCanvas {
public:
    struct Call {
        char what; // 'L'ine, 'R'ect, 'A'rc, 'T'ext
        long colour;
        // A text entry uses only a and b, its position, and leaves c and d at 0.
        long a, b, c, d; // line/rect corners; arc centre and radii
        double a0 = 0, a1 = 0;
        int variant = 0;
        std::string text;
    };

    void SetColor(long colour) override { m_lColour = colour; }
    void Line(long x0, long y0, long x1, long y1) override {
        m_calls.push_back({'L', m_lColour, x0, y0, x1, y1, 0, 0, 0, {}});
    }
    void Rect(long x0, long y0, long x1, long y1) override {
        m_calls.push_back({'R', m_lColour, x0, y0, x1, y1, 0, 0, 0, {}});
    }
    void Arc(ArcVariant variant, long cx, long cy, long rx, long ry, double a0,
             double a1) override {
        m_calls.push_back({'A', m_lColour, cx, cy, rx, ry, a0, a1, variant, {}});
    }
    void Text(long x, long y, const std::string& text) override {
        m_calls.push_back({'T', m_lColour, x, y, 0, 0, 0, 0, 0, text});
    }

    int Count(char what) const {
        int n = 0;
        for (const Call& call : m_calls)
            n += call.what == what;
        return n;
    }
    // Returns the first match as a pointer into m_calls, so a further drawing call may invalidate
    // it.
    const Call* FindText(const std::string& text) const {
        for (const Call& call : m_calls)
            if (call.what == 'T' && call.text == text)
                return &call;
        return nullptr;
    }

    long m_lColour = -1;
    std::vector<Call> m_calls;
};
