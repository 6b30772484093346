// The rectangle region of a thread camera view: handle drags and its figures on the overlay.
#include "RoiRect.h"
#include "HandleCursor.h"
#include "Imlux.h"
#include "OverlayBuffer.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Joins a region being edited to a real overlay, so tests can check both the rectangle after mouse
// events and the pixels these leave. The region starts at 100 x 60 pixels with its centre at (150,
// 130).
class RoiRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the overlay and key colour of the view's display objects are drawn on.
        m_imlux.m_lOverlay = m_overlay.Id();
        m_imlux.m_lKeyColor = COverlayBuffer::kKey;
        m_roi.m_rcEdit = {100, 100, 200, 160};
        m_roi.m_bEditRoi = true;
    }
    void TearDown() override { m_imlux.m_lOverlay = 0; } // the buffer is not the object's

    // Plays a whole gesture: hover, press, move and release. The login state goes only to the two
    // moves, since press and release take no such argument.
    void Drag(QPoint from, QPoint to, bool loggedIn = true) {
        m_roi.OnRoiMouseMove(from, loggedIn, m_imlux, 1);
        m_roi.OnRoiLButtonDown(from);
        m_roi.OnRoiMouseMove(to, loggedIn, m_imlux, 1);
        m_roi.OnRoiLButtonUp(to, m_imlux, 1);
    }

    // Declared first and so destroyed last: the buffer outlives the objects that draw on it.
    COverlayBuffer m_overlay;
    CImlux m_imlux;
    CRoiRect m_roi;
};

TEST_F(RoiRectTest, ConstructedRegionAndFlags) {
    const CRoiRect roi;
    EXPECT_EQ(roi.m_rcEdit, (ImageRect{150, 150, 250, 250}));
    EXPECT_FALSE(roi.m_bEditRoi);
    EXPECT_FALSE(roi.IsDragging());
}

// A centre drag keeps the size: with half sizes 50 and 30, a mouse at (160, 125) gives 110, 95,
// 210, 155. An edge drag uses one coordinate only, so dragging left to (80, 131) ignores the 131.
// A press at x = 205 still catches the right handle at 200, while 206 misses it.
TEST_F(RoiRectTest, HandleDragsMoveTheirEdges) {
    struct Case {
        const char* name;
        QPoint from, to;
        ImageRect after;
    } cases[] = {
        {"centre +10 -5", {150, 130}, {160, 125}, {110, 95, 210, 155}},
        // The centre follows the mouse itself, not the offset from the press.
        {"centre grabbed off its point", {154, 134}, {164, 129}, {114, 99, 214, 159}},
        {"left", {100, 130}, {80, 131}, {80, 100, 200, 160}},
        {"right", {205, 130}, {250, 130}, {100, 100, 250, 160}},
        {"top", {150, 95}, {150, 60}, {100, 60, 200, 160}},
        {"bottom", {150, 160}, {149, 170}, {100, 100, 200, 170}},
        {"right past the left edge (not checked)", {200, 130}, {50, 130}, {100, 100, 50, 160}},
        {"outside every handle", {120, 120}, {300, 300}, {100, 100, 200, 160}},
        {"just outside the 12 x 12 square", {206, 130}, {250, 130}, {100, 100, 200, 160}},
    };
    for (const Case& c : cases) {
        // The rows share one region, so each must start from the same rectangle.
        m_roi.m_rcEdit = {100, 100, 200, 160};
        Drag(c.from, c.to);
        EXPECT_EQ(m_roi.m_rcEdit, c.after) << c.name;
        EXPECT_FALSE(m_roi.IsDragging()) << c.name;
    }
}

// No handle takes precedence over another. The centre is (102, 102) and each edge's handle lies 2
// pixels from it, so one press sets all five flags.
TEST_F(RoiRectTest, OverlappingHandlesDragTogether) {
    m_roi.m_rcEdit = {100, 100, 104, 104}; // every handle square covers (102, 102)
    m_roi.OnRoiLButtonDown({102, 102});
    EXPECT_TRUE(m_roi.m_bDragCentre && m_roi.m_bDragLeft && m_roi.m_bDragRight &&
                m_roi.m_bDragTop && m_roi.m_bDragBottom);
}

// The two conditions are tried one at a time: first editing is on without a login, then a login is
// there with editing off.
TEST_F(RoiRectTest, NothingChangesWhileEditingIsOffOrNobodyIsLoggedIn) {
    Drag({150, 130}, {160, 125}, false);
    EXPECT_EQ(m_roi.m_rcEdit, (ImageRect{100, 100, 200, 160}));
    m_roi.m_bEditRoi = false;
    // Wipes whatever the first drag left, so the count at the end judges only the drag made with
    // editing off.
    img::Clear(m_overlay.Id(), COverlayBuffer::kKey);
    Drag({150, 130}, {160, 125});
    EXPECT_EQ(m_roi.m_rcEdit, (ImageRect{100, 100, 200, 160}));
    EXPECT_FALSE(m_roi.IsDragging());
    EXPECT_EQ(m_overlay.CountNot(COverlayBuffer::kKey), 0);
}

TEST_F(RoiRectTest, ReleaseDrawsTheRegionAndItsHandlesOnAClearedOverlay) {
    // Pixel (0, 0) lies far from any figure, so finding the key colour there shows that the
    // release clears the whole overlay rather than just the old outline.
    img::Clear(m_overlay.Id(), 77); // anything from before goes
    // Leaves the region at 110, 95, 210, 155, from which the positions below follow: centre (160,
    // 125) and top middle (160, 95).
    Drag({150, 130}, {160, 125});
    EXPECT_EQ(m_overlay.At(0, 0), COverlayBuffer::kKey);
    EXPECT_EQ(m_overlay.At(110, 120), 249);     // left edge
    EXPECT_EQ(m_overlay.At(160 + 3, 125), 253); // the centre cross
    EXPECT_EQ(m_overlay.At(160, 95 - 1), 253);  // the circle around the top middle
}

TEST_F(RoiRectTest, DragErasesTheOldOutline) {
    // Puts the figures on the overlay beforehand, so that the move has an old outline and old
    // handles to erase.
    DrawRoiRect(m_imlux, m_roi.m_rcEdit, 1, false);
    DrawRoiHandles(m_imlux, m_roi.m_rcEdit, 1);
    m_roi.OnRoiLButtonDown({150, 130});
    // Moves the centre by (20, 20), giving 120, 120, 220, 180. The old positions checked below lie
    // on none of the new edges.
    m_roi.OnRoiMouseMove({170, 150}, true, m_imlux, 1);
    EXPECT_EQ(m_overlay.At(100, 110), COverlayBuffer::kKey);     // old left edge
    EXPECT_EQ(m_overlay.At(120, 140), 249);                      // new left edge
    EXPECT_EQ(m_overlay.At(150 + 3, 130), COverlayBuffer::kKey); // old centre cross
}

TEST_F(RoiRectTest, CursorsOfTheHandles) {
    int argc = 1;
    char name[] = "roi_test";
    char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so one is made only if none exists. Otherwise
    // app stays null and the delete at the end does nothing.
    QApplication* app = qApp ? nullptr : new QApplication(argc, argv);
    {
        QWidget window;
        // The parent window owns the child and deletes it at the end of this block, which closes
        // before the application object goes.
        QWidget& target = *new QWidget(&window); // a child, as a view's viewport is
        CHandleCursor::SetTarget(&target);
        const std::pair<QPoint, Qt::CursorShape> cases[] = {{{150, 130}, Qt::CrossCursor},
                                                            {{100, 130}, Qt::SizeHorCursor},
                                                            {{200, 130}, Qt::SizeHorCursor},
                                                            {{150, 100}, Qt::SizeVerCursor},
                                                            {{150, 160}, Qt::SizeVerCursor}};
        for (const auto& [point, shape] : cases) {
            // The cursor is read only after EndEvent, so each move is bracketed as one complete
            // event.
            CHandleCursor::BeginEvent();
            m_roi.OnRoiMouseMove(point, true, m_imlux, 1);
            CHandleCursor::EndEvent();
            EXPECT_EQ(target.cursor().shape(), shape) << point.x() << "," << point.y();
        }
        CHandleCursor::BeginEvent();
        // This point is on no handle, so the event asks for no cursor and the one set by the
        // previous event must be withdrawn.
        m_roi.OnRoiMouseMove({120, 120}, true, m_imlux, 1);
        CHandleCursor::EndEvent();
        EXPECT_FALSE(target.testAttribute(Qt::WA_SetCursor)) << "the widget's own cursor is back";
        // Drops the static pointer before the widget it refers to is destroyed.
        CHandleCursor::SetTarget(nullptr);
    }
    delete app;
}

// Every magnification draws and erases the same figures: handles erased after drawing leave
// nothing behind, and a reducing display still finds the outline in the columns it shows.
class RoiMagnifyTest : public RoiRectTest, public ::testing::WithParamInterface<int> {};

TEST_P(RoiMagnifyTest, HandlesEraseCompletely) {
    const int m = GetParam();
    DrawRoiHandles(m_imlux, m_roi.m_rcEdit, m);
    // Without this, the test would pass even if nothing had been drawn.
    EXPECT_GT(m_overlay.CountNot(COverlayBuffer::kKey), 8);
    EraseRoiHandles(m_imlux, m_roi.m_rcEdit, m);
    EXPECT_EQ(m_overlay.CountNot(COverlayBuffer::kKey), 0);
}

TEST_P(RoiMagnifyTest, OutlineEraseCompletely) {
    const int m = GetParam();
    DrawRoiRect(m_imlux, m_roi.m_rcEdit, m, false);
    EXPECT_EQ(m_overlay.At(100, 130), 249);
    DrawRoiRect(m_imlux, m_roi.m_rcEdit, m, true);
    EXPECT_EQ(m_overlay.CountNot(COverlayBuffer::kKey), 0);
}

// Kept apart from the other suite because it runs only with negative factors, those that reduce
// the display.
class RoiReducedTest : public RoiRectTest, public ::testing::WithParamInterface<int> {};

// A display reduced by m shows only every |m|th column and row, so a thin edge could fall between
// them. The shifts run through each possible remainder of an edge position, and each time a shown
// pixel near the edge must have the outline colour.
TEST_P(RoiReducedTest, ReducedDisplayShowsEveryEdge) {
    const int m = GetParam();
    const int step = std::abs(m);
    // Whatever the edge's position, one of the drawn columns / rows is a shown one.
    for (int shift = 0; shift < step; ++shift) {
        img::Clear(m_overlay.Id(), COverlayBuffer::kKey);
        const ImageRect r{100 + shift, 100 + shift, 200 + shift, 160 + shift};
        DrawRoiRect(m_imlux, r, m, false);
        // Rounds down to a shown row: for a step of 16, 130 - 2 = 128, which stays between top and
        // bottom for each shift.
        const int my = 130 - 130 % step; // a shown row across the side edges
        const int mx = 150 - 150 % step;
        // Walks across an edge and looks only at shown positions. The 41 pixels scanned hold at
        // least two of these even at step 16, and the window is too narrow to reach the opposite
        // edge.
        auto shownHit = [&](int from, int to, bool columns) {
            for (int v = from; v <= to; ++v)
                if (v % step == 0 && m_overlay.At(columns ? v : mx, columns ? my : v) == 249)
                    return true;
            return false;
        };
        EXPECT_TRUE(shownHit(r.left - 20, r.left + 20, true)) << m << " left, shift " << shift;
        EXPECT_TRUE(shownHit(r.right - 20, r.right + 20, true)) << m << " right, shift " << shift;
        EXPECT_TRUE(shownHit(r.top - 20, r.top + 20, false)) << m << " top, shift " << shift;
        EXPECT_TRUE(shownHit(r.bottom - 20, r.bottom + 20, false))
            << m << " bottom, shift " << shift;
    }
}

INSTANTIATE_TEST_SUITE_P(Factors, RoiReducedTest, ::testing::Values(-2, -3, -5, -16),
                         [](const auto& info) { return "minus" + std::to_string(-info.param); });
INSTANTIATE_TEST_SUITE_P(Factors, RoiMagnifyTest, ::testing::Values(1, 2, 16, -2, -3, -5, -16),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sign is spelled out.
                             return (info.param < 0 ? "minus" : "plus") +
                                    std::to_string(std::abs(info.param));
                         });

} // namespace
