#pragma once
// One overlay figure with numbered handles: a point, a line segment, a rotatable rectangle or a
// circular arc. Coordinates are image pixels (x right, y down) as doubles; angles are degrees,
// counter-clockwise on the screen.
//
// The editing state (active handle, drag, press point, draw target, clip) is process-wide:
// only one shape in the program is under edit at a time. GUI thread only.
#include <QPoint>
#include <QPointF>

#include <string>

class COverlayCanvas;

enum ShapeKind { SHAPE_DOT = 0, SHAPE_LINE = 1, SHAPE_RECT = 2, SHAPE_ARC = 3 };

// Degrees to radians and back, with the factors the handle positions are defined by.
constexpr double kDegToRad = 0.0174532925;
constexpr double kRadToDeg = 57.29577957855229;

// Offset of length r in direction a (degrees): (r cos a, -r sin a), so positive angles turn
// counter-clockwise on the y-down screen.
QPointF Polar(double r, double angleDeg);

// The values Assign copies into a shape.
struct ShapeParams {
    double X = 200.0;
    double Y = 200.0;
    double W = 100.0;
    double H = 250.0;
    double Angle = 0.0;
    double EndAngle = 360.0;
    int Kind = SHAPE_RECT;
    int Color = 250;
    int Id = 0;
    std::string Name; // cut to 259 characters
};

// Overlay palette entries the shapes use.
constexpr int kColorRed = 249;
constexpr int kColorGreen = 250;
constexpr int kColorYellow = 251;
constexpr int kColorBlue = 252;
constexpr int kColorMagenta = 253;

// A shape's centre and size when a drag started.
struct ShapeGeometry {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
};

class CShape {
public:
    // Handle numbers (there is no handle 10; 2..5 are drawn but never hit or dragged).
    enum Handle {
        kNoHandle = -1,
        kMove = 0,
        kRotate = 1,
        kCornerTopLeft = 2,
        kCornerTopRight = 3,
        kCornerBottomRight = 4,
        kCornerBottomLeft = 5,
        kEdgeLeft = 6,
        kEdgeTop = 7,
        kEdgeRight = 8,
        kEdgeBottom = 9,
        kArcStart = 11,
        kArcEnd = 12,
        kArcMove = 13,
        kArcRadius = 14,
        kLineFirst = 15,
        kLineSecond = 16,
    };

    // Defaults of every field; m_nId takes the current shape count.
    CShape();
    virtual ~CShape() = default;
    CShape(const CShape&) = default;
    CShape& operator=(const CShape&) = default;

    // Copies the record's geometry, kind, colour, id and name; m_bVisible and m_bRotatable
    // stay as they are.
    void Assign(const ShapeParams& params);
    ShapeParams Params() const;

    // Position of a handle by the handle table; the centre for numbers the kind lacks.
    QPointF GetHandlePos(int handle) const;
    // Finds the handle under (x, y) by the kind's rules (strict distances) and stores it in
    // s_nActiveHandle (-1 when none); true when one was found.
    bool HitTest(int x, int y);
    // Angle of (x, y) about the centre, in (-180, 180].
    double AngleOf(double x, double y) const;
    // New geometry for the active handle with the mouse at (x, y), from the state saved at the
    // press. Sizes may shrink to 0; nothing is drawn.
    void ApplyDrag(int x, int y);

    // The three steps of a drag. BeginDrag and DragTo ignore points right of or below the
    // image while clipping is on. EndDrag ends the drag wherever the release happens (a
    // release outside the image must not leave a drag behind for the next hover).
    void BeginDrag(int x, int y);
    void DragTo(int x, int y);
    void EndDrag(int x, int y);

    // Erases the shape, then switches the rotation handle on or off (off resets the angle to
    // 0). Does not redraw.
    void SetRotatable(bool on);

    // Draws the shape on the draw target's overlay, or paints the same figure in the key
    // colour (erase). Nothing while no overlay is set. Rewrites m_szName for dots, lines and
    // arcs (their labels).
    void Draw(bool erase);
    // The same on any canvas, with the given key colour for erasing.
    void DrawOn(COverlayCanvas& canvas, bool erase, long keyColor);

    // Shows the cursor of s_nActiveHandle on the cursor target (see HandleCursor.h); false,
    // changing nothing, when no handle is active.
    static bool SetCursorForHandle();
    // Overlay buffer and key colour all shapes draw into (imaging identifiers; 0 = none).
    static void SetDrawTarget(long overlay, long keyColor);
    // With clip on, drag points right of or below width x height are ignored.
    static void SetClip(bool clip, int width, int height);
    // Clears the process-wide editing state (no active handle, no drag); for a fresh start.
    static void ResetEditState();

    bool m_bVisible = false; // takes part in hit testing
    double m_dX = 200.0;     // centre x; first end x of a line
    double m_dY = 200.0;     // centre y; first end y of a line
    double m_dW = 100.0;     // full width; arc radius; second end x of a line
    double m_dH = 250.0;     // full height; second end y of a line
    double m_dAngle = 0.0;   // rectangle rotation; arc start angle
    double m_dEndAngle = 360.0;
    int m_nKind = SHAPE_RECT;
    int m_nColor = kColorGreen;
    int m_nId = 0;
    char m_szName[260] = {};
    int m_bRotatable = 1;

    inline static int s_nActiveHandle = -1;
    inline static bool s_bDragging = false;
    inline static QPoint s_ptPress{0, 0};
    inline static ShapeGeometry s_rcSaved{};
    inline static bool s_bClip = true;
    inline static int s_nImageWidth = 0;
    inline static int s_nImageHeight = 0;
    inline static long s_lOverlay = 0;
    inline static long s_lKeyColor = 0;
    inline static int s_nShapeCount = 0;

private:
    bool Clipped(int x, int y) const;
    // The edge drags: F is the opposite edge's middle before the change.
    void DragEdge(int handle, QPointF mouse);
};
