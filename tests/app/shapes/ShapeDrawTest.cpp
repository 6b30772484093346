// Shapes drawn as figures (recorded) and on a real overlay buffer.
#include "OverlayBuffer.h"
#include "RecordingCanvas.h"
#include "Shape.h"
#include "ShapeFigures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The meaning of w and h depends on the kind: a size for a rectangle, the second end point for a
// line, and for an arc w is the radius. The name is fixed to R0, which lets tests see which kinds
// replace it when drawn.
CShape MakeShape(int kind, double x, double y, double w, double h, int id = 0) {
    CShape shape;
    ShapeParams params;
    params.Kind = kind;
    params.X = x;
    params.Y = y;
    params.W = w;
    params.H = h;
    params.Id = id;
    params.Name = "R0";
    shape.Assign(params);
    return shape;
}

// The ends (100, 100) and (130, 140) differ by 30 and 40, so the length is 50, and the label sits
// at the midpoint (115, 120). Drawing also writes the label into the shape's own name.
TEST(ShapeDrawTest, LineLabelCarriesIdAndLength) {
    CShape line = MakeShape(SHAPE_LINE, 100, 100, 130, 140, 7);
    CRecordingCanvas canvas;
    line.DrawOn(canvas, false, 0);
    EXPECT_STREQ(line.m_szName, "line_7 [50.0]");
    const auto* label = canvas.FindText("line_7 [50.0]");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->a, 115);
    EXPECT_EQ(label->b, 120);
    EXPECT_EQ(label->colour, 250);
    ASSERT_NE(canvas.FindText("D1"), nullptr);
    EXPECT_EQ(canvas.FindText("D1")->colour, 251);
    EXPECT_EQ(canvas.FindText("D2")->a, 130);
}

// Dots and arcs build their label from the id, 4 here, whereas a rectangle keeps its assigned name
// and so stays R0.
TEST(ShapeDrawTest, LabelsOfDotsAndArcsAndRectangles) {
    const std::pair<int, const char*> cases[] = {
        {SHAPE_DOT, "dot_4"}, {SHAPE_ARC, "C4"}, {SHAPE_RECT, "R0"}};
    for (const auto& [kind, label] : cases) {
        CShape shape = MakeShape(kind, 300, 200, 100, 60, 4);
        CRecordingCanvas canvas;
        shape.DrawOn(canvas, false, 0);
        EXPECT_STREQ(shape.m_szName, label);
        EXPECT_NE(canvas.FindText(label), nullptr) << label;
    }
}

// The label follows the handle as the shape turns. Unrotated, handle 2 is the top-left corner
// (150, 75), so the label is at (150, 60).
TEST(ShapeDrawTest, RectangleLabelSitsAboveHandleTwo) {
    for (double angle : {0.0, 180.0}) {
        CShape rect = MakeShape(SHAPE_RECT, 200, 200, 100, 250);
        rect.m_dAngle = angle;
        CRecordingCanvas canvas;
        rect.DrawOn(canvas, false, 0);
        const QPointF corner = rect.GetHandlePos(2);
        const auto* label = canvas.FindText("R0");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->a, TruncCoord(corner.x())) << angle;
        EXPECT_EQ(label->b, TruncCoord(corner.y() - 15.0)) << angle;
    }
    // At 180 handle 2 is the bottom-right corner: the label sits at (250, 310).
    CShape turned = MakeShape(SHAPE_RECT, 200, 200, 100, 250);
    // The checks below allow one pixel, because a turn computed in floating point can land just
    // under a whole number and then be cut to the one below.
    turned.m_dAngle = 180;
    CRecordingCanvas canvas;
    turned.DrawOn(canvas, false, 0);
    EXPECT_NEAR(canvas.FindText("R0")->a, 250, 1);
    EXPECT_NEAR(canvas.FindText("R0")->b, 310, 1);
}

TEST(ShapeDrawTest, RotationHandleOnlyWhenRotatable) {
    CShape rect = MakeShape(SHAPE_RECT, 200, 200, 100, 250);
    CRecordingCanvas on;
    rect.DrawOn(on, false, 0);
    rect.m_bRotatable = 0;
    CRecordingCanvas off;
    rect.DrawOn(off, false, 0);
    // Rotatable: a centre dot and a blue box more.
    EXPECT_EQ(on.Count('A'), off.Count('A') + 1);
    EXPECT_EQ(on.Count('R'), off.Count('R') + 1);
    // The rotation box is drawn last, so it is the final call in the list.
    EXPECT_EQ(on.m_calls.back().colour, 252);
    // Each thick edge is three parallel lines, and 4 x 3 = 12.
    EXPECT_EQ(off.Count('L'), 12); // four thick edges
}

// From radius 500 on, the ring is drawn as chords of one degree. A full turn takes 361 of them,
// one more than its degrees, and each is three lines thick. The arcs column counts the ring, if it
// is an arc, and one of the two dots.
TEST(ShapeDrawTest, LargeArcsBecomeChords) {
    struct Case {
        double radius;
        int arcs, lines;
    } cases[] = {{499, 2, 0}, {500, 1, 361 * 3}, {800, 1, 361 * 3}};
    for (const Case& c : cases) {
        CShape arc = MakeShape(SHAPE_ARC, 1000, 1000, c.radius, 0);
        CRecordingCanvas canvas;
        arc.DrawOn(canvas, false, 0);
        // Besides the ring: the start dot and the centre dot are small library arcs.
        EXPECT_EQ(canvas.Count('A'), c.arcs + 1) << c.radius;
        EXPECT_EQ(canvas.Count('L'), c.lines) << c.radius;
    }
}

TEST(ShapeDrawTest, LastChordEndsOneDegreePastTheEnd) {
    CRecordingCanvas canvas;
    DrawShapeArc(canvas, COverlayCanvas::kArc1, QPointF(0, 0), 1000, 0, 90);
    ASSERT_EQ(canvas.Count('L'), 91 * 3);
    // The last chord takes up the final three calls, and the first of these is the line without a
    // thickness offset. Its c and d are the chord's end point.
    const auto& last = canvas.m_calls[canvas.m_calls.size() - 3];
    const QPointF end = Polar(1000, 91);
    // Adding a half before the cut rounds a positive coordinate to the nearest pixel.
    EXPECT_EQ(last.c, TruncCoord(end.x() + 0.5));
    EXPECT_EQ(last.d, TruncCoord(end.y() + 0.5));
    // A reversed span draws nothing; a corrupt one is held to two turns.
    CRecordingCanvas reversed;
    DrawShapeArc(reversed, COverlayCanvas::kArc1, QPointF(0, 0), 1000, 90, 0);
    EXPECT_EQ(reversed.Count('L'), 0);
    CRecordingCanvas huge;
    DrawShapeArc(huge, COverlayCanvas::kArc1, QPointF(0, 0), 1000, 0, 1e12);
    // Two turns are 720 degrees, and the one chord past the end makes 721.
    EXPECT_EQ(huge.Count('L'), 721 * 3);
}

TEST(ShapeDrawTest, EraseUsesOnlyTheKeyColour) {
    for (int kind : {SHAPE_DOT, SHAPE_LINE, SHAPE_RECT, SHAPE_ARC}) {
        CShape shape = MakeShape(kind, 300, 200, 100, 60);
        CRecordingCanvas canvas;
        // 17 is none of the colours used for normal drawing, so any figure that ignored the erase
        // flag would stand out.
        shape.DrawOn(canvas, true, 17);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(canvas.m_calls.empty()) << kind;
        for (const auto& call : canvas.m_calls)
            EXPECT_EQ(call.colour, 17) << kind << " " << call.what;
    }
}

TEST(ShapeDrawTest, HugeOrNonFiniteGeometryDrawsWithoutHarm) {
    const double values[] = {1e300, -1e300, NAN, INFINITY};
    for (double v : values)
        for (int kind : {SHAPE_DOT, SHAPE_LINE, SHAPE_RECT, SHAPE_ARC}) {
            // The extreme value goes into both x and w, so position and size are bad at once.
            CShape shape = MakeShape(kind, v, 200, v, 60);
            CRecordingCanvas canvas;
            shape.DrawOn(canvas, false, 0);
            for (const auto& call : canvas.m_calls)
                EXPECT_LE(std::labs(call.a), 1000000001L); // held, plus the thick line's pixel
        }
}

class OverlayDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        CShape::ResetEditState();
        CShape::SetDrawTarget(m_overlay.Id(), COverlayBuffer::kKey);
    }
    // The draw target is static and would otherwise keep the id of a buffer that is destroyed with
    // the fixture.
    void TearDown() override { CShape::SetDrawTarget(0, 0); }
    COverlayBuffer m_overlay;
};

// Erasing must hit exactly the pixels that drawing set, or dragging would leave traces. The turn
// of 30 degrees makes this harder, since slanted edges depend on rounding.
TEST_F(OverlayDrawTest, EraseThenDrawLeavesTheOverlayAsBefore) {
    for (int kind : {SHAPE_DOT, SHAPE_LINE, SHAPE_RECT, SHAPE_ARC}) {
        img::Clear(m_overlay.Id(), COverlayBuffer::kKey);
        CShape shape = MakeShape(kind, 300, 200, 100, 60);
        shape.m_dAngle = 30;
        shape.Draw(false);
        const auto drawn = m_overlay.Pixels();
        EXPECT_GT(m_overlay.CountNot(COverlayBuffer::kKey), 50) << kind;
        shape.Draw(true);
        EXPECT_EQ(m_overlay.CountNot(COverlayBuffer::kKey), 0) << kind;
        shape.Draw(false);
        // A second drawing must repeat the first pixel for pixel, so neither drawing nor erasing
        // may change the geometry.
        EXPECT_EQ(m_overlay.Pixels(), drawn) << kind;
    }
}

TEST_F(OverlayDrawTest, DragRedrawsTheShapeAtItsNewPlaceOnly) {
    CShape dot = MakeShape(SHAPE_DOT, 100, 100, 0, 0);
    // The clip area matches the size of the buffer.
    CShape::SetClip(true, 640, 480);
    dot.Draw(false);
    ASSERT_EQ(m_overlay.At(100, 100), 249);
    ASSERT_TRUE(dot.HitTest(100, 100));
    dot.BeginDrag(100, 100);
    // The pixels are checked before EndDrag, so the move itself has to erase the dot at its old
    // place and draw it at the new one.
    dot.DragTo(200, 150);
    EXPECT_EQ(m_overlay.At(100, 100), COverlayBuffer::kKey);
    EXPECT_EQ(m_overlay.At(200, 150), 249);
    dot.EndDrag(200, 150);
}

TEST_F(OverlayDrawTest, LargeArcChordsFollowTheCircle) {
    // A 20-degree arc of radius 600 centred off the buffer: chords up to 21 degrees.
    CShape arc = MakeShape(SHAPE_ARC, -400, 400, 600, 0);
    arc.m_dAngle = 0;
    arc.m_dEndAngle = 20;
    arc.m_nColor = 250;
    arc.Draw(false);
    // Reads the pixel nearest to the exact circle. A one-degree chord at this radius strays from
    // it by only about 0.02 pixels, so points between chord ends can be checked too.
    auto onRim = [&](double degrees) {
        const QPointF p = QPointF(-400, 400) + Polar(600, degrees);
        return m_overlay.At(TruncCoord(p.x() + 0.5), TruncCoord(p.y() + 0.5));
    };
    EXPECT_EQ(onRim(10), 250);
    EXPECT_EQ(onRim(20.5), 250); // the last chord ends at 21
    // Three degrees past the last chord is about 31 pixels along the rim, well clear of its
    // thickness.
    EXPECT_EQ(onRim(24), COverlayBuffer::kKey);
}

} // namespace
