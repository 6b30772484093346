// Handle positions, hit tests and the geometry of every handle drag of a single shape.
#include "Shape.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Goes through Assign, so whatever Assign leaves alone keeps its constructor value: m_bRotatable
// stays 1, and a test that wants no rotation handle clears it itself. What w and h mean depends on
// the kind. A rectangle takes them as its size, a line as its second end point, and an arc takes w
// as its radius and the two angles as its span in degrees.
CShape MakeShape(int kind, double x, double y, double w, double h, double angle = 0.0,
                 double endAngle = 360.0) {
    CShape shape;
    ShapeParams params;
    params.Kind = kind;
    params.X = x;
    params.Y = y;
    params.W = w;
    params.H = h;
    params.Angle = angle;
    params.EndAngle = endAngle;
    shape.Assign(params);
    return shape;
}

class ShapeTest : public ::testing::Test {
protected:
    // The active handle, the drag flag, the draw target and the clip size are static and shared by
    // all shapes, so a drag or clip setting left by one test would reach the next.
    void SetUp() override {
        CShape::ResetEditState();
        CShape::SetDrawTarget(0, 0);
        CShape::SetClip(true, 640, 480);
    }
    // Press at p on the handle found there, drag to q.
    void Drag(CShape& shape, QPoint p, QPoint q) {
        // HitTest has to come first because it sets s_nActiveHandle, which decides what BeginDrag
        // and DragTo change. A failed ASSERT leaves only this helper, not the calling test, so a
        // missed handle also shows up there as wrong geometry.
        ASSERT_TRUE(shape.HitTest(p.x(), p.y())) << p.x() << "," << p.y();
        shape.BeginDrag(p.x(), p.y());
        shape.DragTo(q.x(), q.y());
    }
};

TEST_F(ShapeTest, NewShapeHasTheDocumentedDefaults) {
    // The constructor takes the shape's id from this counter, hence the 7 expected in m_nId. Being
    // static, the counter is put back to 0 at the end.
    CShape::s_nShapeCount = 7;
    CShape shape;
    EXPECT_FALSE(shape.m_bVisible);
    EXPECT_EQ(shape.Params().X, 200.0);
    EXPECT_EQ(shape.Params().Y, 200.0);
    EXPECT_EQ(shape.m_dW, 100.0);
    EXPECT_EQ(shape.m_dH, 250.0);
    EXPECT_EQ(shape.m_dEndAngle, 360.0);
    EXPECT_EQ(shape.m_nKind, SHAPE_RECT);
    EXPECT_EQ(shape.m_nColor, 250);
    EXPECT_EQ(shape.m_nId, 7);
    EXPECT_STREQ(shape.m_szName, "");
    EXPECT_EQ(shape.m_bRotatable, 1);
    CShape::s_nShapeCount = 0;
}

TEST_F(ShapeTest, AssignKeepsVisibilityAndRotationSwitch) {
    CShape shape;
    // Both switches are set away from their constructor values (false and 1), so an Assign that
    // reset them would be noticed.
    shape.m_bVisible = true;
    shape.m_bRotatable = 0;
    ShapeParams params;
    params.Name = std::string(400, 'x'); // longer than the name field
    params.Id = 3;
    shape.Assign(params);
    EXPECT_TRUE(shape.m_bVisible);
    EXPECT_EQ(shape.m_bRotatable, 0);
    EXPECT_EQ(shape.m_nId, 3);
    // Reading m_szName up to its terminating zero also checks that the cut name is still
    // terminated.
    EXPECT_EQ(std::string(shape.m_szName), std::string(259, 'x'));
}

struct HandleCase {
    double angle;
    int handle;
    double x, y;
};

// The rectangle at (200, 200), 100 x 250: every handle at angle 0, and the turned ones.
TEST_F(ShapeTest, RectangleHandlePositions) {
    // With no turn, handle 1 lies 10 inside the right edge: 200 + 100 / 2 - 10 = 240. Positive
    // angles turn counter-clockwise on the screen, where y grows downwards, so at 90 the middle of
    // the right edge goes from (250, 200) to (200, 150). At 180 corner 2 changes places with
    // corner 4, from (150, 75) to (250, 325).
    const HandleCase cases[] = {{0, 0, 200, 200}, {0, 1, 240, 200},   {0, 6, 150, 200},
                                {0, 7, 200, 75},  {0, 8, 250, 200},   {0, 9, 200, 325},
                                {0, 2, 150, 75},  {0, 3, 250, 75},    {0, 4, 250, 325},
                                {0, 5, 150, 325}, {90, 8, 200, 150},  {90, 1, 200, 160},
                                {90, 7, 75, 200}, {180, 2, 250, 325}, {180, 8, 150, 200}};
    for (const HandleCase& c : cases) {
        const CShape shape = MakeShape(SHAPE_RECT, 200, 200, 100, 250, c.angle);
        const QPointF p = shape.GetHandlePos(c.handle);
        // The factor 0.0174532925 is a little short of pi/180: positions are near, not exact.
        EXPECT_NEAR(p.x(), c.x, 1e-5) << "angle " << c.angle << " handle " << c.handle;
        EXPECT_NEAR(p.y(), c.y, 1e-5) << "angle " << c.angle << " handle " << c.handle;
    }
}

TEST_F(ShapeTest, PolarUsesTheShortDegreeFactor) {
    // cos(90 * 0.0174532925) is about 1.79e-9 rather than 6e-17.
    EXPECT_NEAR(Polar(1e9, 90).x(), 1.79, 0.01);
    // The minus sign turns angles upwards on the screen: Polar(10, 90) lies about 10 above its
    // origin.
    EXPECT_DOUBLE_EQ(Polar(10, 90).y(), -10 * std::sin(90 * 0.0174532925));
}

TEST_F(ShapeTest, ArcAndLineHandlePositions) {
    // The start at 90 degrees is 100 above the centre, (300, 100), and the end at 180 is 100 to
    // its left, (200, 200). Handle 14 is grabbed along the rim, yet its position is reported as
    // the centre, just like that of 13.
    const CShape arc = MakeShape(SHAPE_ARC, 300, 200, 100, 0, 90, 180);
    EXPECT_NEAR(arc.GetHandlePos(11).y(), 100, 1e-6);
    EXPECT_NEAR(arc.GetHandlePos(12).x(), 200, 1e-6);
    EXPECT_EQ(arc.GetHandlePos(13), QPointF(300, 200));
    EXPECT_EQ(arc.GetHandlePos(14), QPointF(300, 200));
    // The middle is the mean of both ends, (100 + 130) / 2 = 115 and (100 + 140) / 2 = 120, since
    // w and h hold an end point here and not a size.
    const CShape line = MakeShape(SHAPE_LINE, 100, 100, 130, 140);
    EXPECT_EQ(line.GetHandlePos(0), QPointF(115, 120));
    EXPECT_EQ(line.GetHandlePos(15), QPointF(100, 100));
    EXPECT_EQ(line.GetHandlePos(16), QPointF(130, 140));
}

// Distances are strict: 4.9 pixels from a handle grabs it, 5.0 does not. Offsets are chosen
// so the test point lies at an integer position.
struct HitCase {
    const char* name;
    int kind;
    double x, y, w, h;
    QPoint point;
    int handle; // -1 for a miss
};

// The rectangle's centre is grabbed within half the smaller side, here 100 / 2 = 50 and again
// strict: 49 below it hits, 50 misses. Edge and rotation handles win over the centre, as x = 245
// shows: it is 44.9 from the centre of the first rotation case but gives handle 1. A corner is 125
// from the middle of the left edge and 50 from that of the top edge, so nothing is near enough.
TEST_F(ShapeTest, HitTestsByKind) {
    const HitCase cases[] = {
        // A point at (100.1, 100): 4.9 and 5.0 to the left of x = 105.
        {"dot 4.9", SHAPE_DOT, 100.1, 100, 0, 0, {105, 100}, 0},
        {"dot 5.0", SHAPE_DOT, 100, 100, 0, 0, {105, 100}, -1},
        {"line first end 4.9", SHAPE_LINE, 100.1, 100, 300, 300, {105, 100}, 15},
        {"line first end 5.0", SHAPE_LINE, 100, 100, 300, 300, {105, 100}, -1},
        {"line second end", SHAPE_LINE, 100, 100, 300, 300, {300, 304}, 16},
        {"line middle first", SHAPE_LINE, 100, 100, 110, 100, {105, 101}, 0},
        {"rect rotation handle 4.9", SHAPE_RECT, 200.1, 200, 100, 250, {245, 200}, 1},
        // 5.0 from the rotation handle and from the right edge: only the centre is left.
        {"rect rotation handle 5.0", SHAPE_RECT, 200, 200, 100, 250, {245, 200}, 0},
        {"rect left edge 4.9", SHAPE_RECT, 199.9, 200, 100, 250, {145, 200}, 6},
        {"rect left edge 5.0", SHAPE_RECT, 200, 200, 100, 250, {145, 200}, -1},
        {"rect left edge", SHAPE_RECT, 200, 200, 100, 250, {150, 203}, 6},
        {"rect top edge", SHAPE_RECT, 200, 200, 100, 250, {203, 75}, 7},
        {"rect right edge", SHAPE_RECT, 200, 200, 100, 250, {252, 200}, 8},
        {"rect bottom edge", SHAPE_RECT, 200, 200, 100, 250, {200, 329}, 9},
        {"rect corner is not a handle", SHAPE_RECT, 200, 200, 100, 250, {150, 75}, -1},
        {"rect inside half the smaller side", SHAPE_RECT, 200, 200, 100, 250, {200, 249}, 0},
        {"rect beyond half the smaller side", SHAPE_RECT, 200, 200, 100, 250, {200, 250}, -1},
        {"unknown kind", 9, 200, 200, 100, 250, {200, 200}, -1},
    };
    for (const HitCase& c : cases) {
        CShape shape = MakeShape(c.kind, c.x, c.y, c.w, c.h);
        EXPECT_EQ(shape.HitTest(c.point.x(), c.point.y()), c.handle != -1) << c.name;
        // A miss must write -1 rather than keep the handle of the case before.
        EXPECT_EQ(CShape::s_nActiveHandle, c.handle) << c.name;
    }
}

TEST_F(ShapeTest, WithoutRotationTheRotationHandlePositionGrabsTheCentre) {
    CShape shape = MakeShape(SHAPE_RECT, 200, 200, 100, 250);
    shape.m_bRotatable = 0;
    // (240, 200) is 40 from the centre, inside the 50 that grab it, and 10 from the right edge's
    // handle, so with handle 1 switched off only the centre remains.
    EXPECT_TRUE(shape.HitTest(240, 200));
    EXPECT_EQ(CShape::s_nActiveHandle, 0);
}

// The full circle of radius 100 at (300, 200), probed along 45 degrees (and elsewhere).
TEST_F(ShapeTest, ArcGrabDistances) {
    struct Case {
        const char* name;
        // The distance counts from the centre, while most names count from the rim: "2 outside the
        // rim" is 102. Handle 13 answers near the centre and also in a band just outside the rim,
        // such as at 107.
        double distance, angle;
        int handle;
    } cases[] = {
        {"2 outside the rim", 102, 45, 14},     {"7 outside the rim", 107, 45, 13},
        {"12 outside the rim", 112, 45, -1},    {"2 inside the rim", 98, 45, 14},
        {"5 from the centre", 5, 45, 13},       {"8 inside the rim at T = 0", 92, 0, -1},
        {"near the centre at T = 0", 5, 0, -1}, {"rim straight below", 100, 270, 14},
    };
    for (const Case& c : cases) {
        CShape arc = MakeShape(SHAPE_ARC, 300, 200, 100, 0, 0, 360);
        const double rad = c.angle * 3.14159265358979 / 180.0;
        const int x = static_cast<int>(std::lround(300 + c.distance * std::cos(rad)));
        // The y term is subtracted because image rows grow downwards. For 102 at 45 degrees the
        // offset 72.1 rounds to 72, giving (372, 128), whose real distance is 101.8.
        const int y = static_cast<int>(std::lround(200 - c.distance * std::sin(rad)));
        // Rounded to pixels: the point's real distance stays inside the case's band.
        EXPECT_EQ(arc.HitTest(x, y), c.handle != -1) << c.name;
        EXPECT_EQ(CShape::s_nActiveHandle, c.handle) << c.name;
    }
    CShape arc = MakeShape(SHAPE_ARC, 300, 200, 100, 0, 0, 360);
    EXPECT_FALSE(arc.HitTest(300, 200)) << "exactly on the centre (T = 0)";
}

TEST_F(ShapeTest, ArcOutsideItsAngularSpanGrabsNothing) {
    CShape arc = MakeShape(SHAPE_ARC, 300, 200, 100, 0, 0, 90);
    EXPECT_TRUE(arc.HitTest(300 + 71, 200 - 71)); // 45 degrees, on the rim
    EXPECT_EQ(CShape::s_nActiveHandle, 14);
    EXPECT_FALSE(arc.HitTest(300 - 71, 200 + 71)); // 225 degrees
    // Three pixels below the start point (400, 200) the direction is already outside the span of 0
    // to 90, so the end point handles are found without regard to the span.
    EXPECT_TRUE(arc.HitTest(300 + 100, 203));      // the start point handle
    EXPECT_EQ(CShape::s_nActiveHandle, 11);
}

struct EdgeDragCase {
    const char* name;
    // The sizes and the centre are those expected after the drag from one point to the other.
    QPoint from, to;
    double w, h, x, y;
};

TEST_F(ShapeTest, EdgeDragsKeepTheOppositeEdge) {
    const EdgeDragCase cases[] = {
        {"left 150 to 120", {150, 200}, {120, 200}, 130, 250, 185, 200},
        {"right 250 to 300", {250, 200}, {300, 200}, 150, 250, 225, 200},
        {"top 75 to 55", {200, 75}, {200, 55}, 100, 270, 200, 190},
        {"bottom 325 to 345", {200, 325}, {200, 345}, 100, 270, 200, 210},
        // The straight distance from the right edge's middle (250, 200), not the projection.
        {"left, off the axis",
         {150, 200},
         {210, 280},
         std::hypot(40.0, 80.0),
         250,
         250 - std::hypot(40.0, 80.0) / 2,
         200},
    };
    // The new size is the distance from the mouse to the middle of the opposite edge, and the
    // centre moves to half that size from it. Left from 150 to 120: the right edge stays at 250, w
    // = 250 - 120 = 130 and x = 250 - 130 / 2 = 185.
    for (const EdgeDragCase& c : cases) {
        CShape shape = MakeShape(SHAPE_RECT, 200, 200, 100, 250);
        shape.m_bRotatable = 0;
        Drag(shape, c.from, c.to);
        EXPECT_NEAR(shape.m_dW, c.w, 1e-6) << c.name;
        EXPECT_NEAR(shape.m_dH, c.h, 1e-6) << c.name;
        EXPECT_NEAR(shape.m_dX, c.x, 1e-6) << c.name;
        EXPECT_NEAR(shape.m_dY, c.y, 1e-6) << c.name;
    }
}

TEST_F(ShapeTest, EdgeDragOfATurnedRectangleMovesAlongItsAxis) {
    CShape shape = MakeShape(SHAPE_RECT, 200, 200, 100, 250, 90);
    shape.m_bRotatable = 0;
    // At 90 the width axis points up: the right edge's middle is at (200, 150).
    Drag(shape, {200, 150}, {200, 130});
    EXPECT_NEAR(shape.m_dW, 120, 1e-6);
    EXPECT_NEAR(shape.m_dX, 200, 1e-6);
    EXPECT_NEAR(shape.m_dY, 190, 1e-6);
}

TEST_F(ShapeTest, RotationHandleFollowsTheMouse) {
    // Only the direction from the centre counts, not the distance. Straight below gives -90 and
    // not 270.
    const std::pair<QPoint, double> cases[] = {
        {{200, 100}, 90}, {{100, 200}, 180}, {{200, 300}, -90}, {{300, 100}, 45}};
    for (const auto& [to, angle] : cases) {
        CShape shape = MakeShape(SHAPE_RECT, 200, 200, 100, 250);
        Drag(shape, {240, 200}, to);
        EXPECT_EQ(CShape::s_nActiveHandle, 1);
        // The radians-to-degrees factor 57.29577957855229 is a hair above 180 / pi.
        EXPECT_NEAR(shape.m_dAngle, angle, 1e-6) << to.x() << "," << to.y();
    }
}

// The start must not pass the end, so a full turn is taken off or added where needed: a start of
// 270 with the end at 200 becomes 270 - 360 = -90, and an end of 45 with the start at 100 becomes
// 45 + 360 = 405.
TEST_F(ShapeTest, ArcStartAndEndAngleDrags) {
    struct Case {
        const char* name;
        double start, end;
        int handle;
        double toAngle; // mouse direction from the centre
        double newStart, newEnd;
    } cases[] = {
        {"start straight below", 0, 360, 11, 270, 270, 360},
        {"start below, past the end", 0, 200, 11, 270, -90, 200},
        {"start above", 0, 360, 11, 90, 90, 360},
        {"end to 45", 0, 360, 12, 45, 0, 45},
        {"end below the start", 100, 180, 12, 45, 100, 405},
    };
    for (const Case& c : cases) {
        CShape arc = MakeShape(SHAPE_ARC, 300, 200, 100, 0, c.start, c.end);
        // The handle is set by hand because with a span of 0 to 360 the start and end points
        // coincide and a hit test could not choose between them. The angle follows the mouse's
        // direction from the centre, so the press point (0, 0) plays no part.
        CShape::s_nActiveHandle = c.handle;
        arc.BeginDrag(0, 0);
        const double rad = c.toAngle * kDegToRad;
        arc.DragTo(static_cast<int>(std::lround(300 + 80 * std::cos(rad))),
                   static_cast<int>(std::lround(200 - 80 * std::sin(rad))));
        // Rounding to pixels shifts the point by up to 0.71, which at a distance of 80 is about
        // 0.5 degrees.
        EXPECT_NEAR(arc.m_dAngle, c.newStart, 0.8) << c.name;
        EXPECT_NEAR(arc.m_dEndAngle, c.newEnd, 0.8) << c.name;
    }
}

TEST_F(ShapeTest, MoveAndRadiusDrags) {
    CShape line = MakeShape(SHAPE_LINE, 100, 100, 130, 140);
    Drag(line, {115, 120}, {125, 110}); // the middle: both ends move
    EXPECT_EQ(line.Params().X, 110);
    EXPECT_EQ(line.Params().Y, 90);
    EXPECT_EQ(line.m_dW, 140);
    EXPECT_EQ(line.m_dH, 130);

    CShape end = MakeShape(SHAPE_LINE, 100, 100, 130, 140);
    // An end point jumps to the mouse: pressed one pixel below it, it still lands exactly on (160,
    // 170). Moves of a whole shape, as with the dot below, keep the offset of the press instead:
    // (50, 60) + (20, -20) = (70, 40).
    Drag(end, {130, 141}, {160, 170});
    EXPECT_EQ(end.m_dW, 160);
    EXPECT_EQ(end.m_dH, 170);
    EXPECT_EQ(end.m_dX, 100);

    CShape dot = MakeShape(SHAPE_DOT, 50, 60, 0, 0);
    Drag(dot, {52, 61}, {72, 41});
    EXPECT_EQ(dot.m_dX, 70);
    EXPECT_EQ(dot.m_dY, 40);

    CShape arc = MakeShape(SHAPE_ARC, 300, 200, 100, 0);
    Drag(arc, {304, 197}, {314, 207}); // near the centre: the arc moves
    EXPECT_EQ(arc.m_dX, 310);
    EXPECT_EQ(arc.m_dY, 210);
    EXPECT_EQ(arc.m_dW, 100);
    CShape ring = MakeShape(SHAPE_ARC, 300, 200, 100, 0);
    // The new radius is the mouse's distance from the centre: 30 across and 40 up from (300, 200)
    // give 50.
    Drag(ring, {370, 130}, {330, 160}); // on the rim at 45: the radius follows
    EXPECT_NEAR(ring.m_dW, 50, 1e-9);
    EXPECT_EQ(ring.m_dX, 300);
}

TEST_F(ShapeTest, DragPointsBeyondTheImageAreIgnoredWhileClipping) {
    CShape dot = MakeShape(SHAPE_DOT, 630, 470, 0, 0);
    ASSERT_TRUE(dot.HitTest(630, 470));
    dot.BeginDrag(641, 470); // beyond: no drag starts
    EXPECT_FALSE(CShape::s_bDragging);
    // The refused press leaves the active handle in place, so this one needs no new hit test.
    dot.BeginDrag(630, 470);
    dot.DragTo(650, 470); // beyond: ignored
    EXPECT_EQ(dot.m_dX, 630);
    dot.DragTo(640, 480); // the last column and row + 1 still count (strictly beyond)
    EXPECT_EQ(dot.m_dX, 640);
    CShape::SetClip(false, 640, 480);
    // The drag is still on after the ignored point, and with clipping off the same dot follows
    // beyond the width of 640.
    dot.DragTo(700, 470);
    EXPECT_EQ(dot.m_dX, 700);
}

TEST_F(ShapeTest, SetRotatableOffResetsTheAngle) {
    CShape shape = MakeShape(SHAPE_RECT, 200, 200, 100, 250, 30);
    shape.SetRotatable(true);
    EXPECT_EQ(shape.m_dAngle, 30);
    // Switching off through the method clears the angle as well. Writing m_bRotatable directly
    // does not, and the edge drag of the rectangle turned by 90 relies on that.
    shape.SetRotatable(false);
    EXPECT_EQ(shape.m_dAngle, 0);
    EXPECT_EQ(shape.m_bRotatable, 0);
}

} // namespace
