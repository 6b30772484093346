// The regions of interest on the station's camera views, driven with mouse events.
#include "../StationFixture.h"

#include "DisplayCtrl.h"
#include "ProfileFile.h"
#include "imaging/Imaging.h"

#include <QTest>

namespace {

// Compares the shapes, cursor, overlay pixels and "ROI.ini" that real mouse events leave behind.
// The drag flag, the active handle and the draw target are static in CShape, so the fixture resets
// them around each test; a drag left on by one test would otherwise carry over into the next.
class ShapeViewTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        CShape::ResetEditState();
    }
    void TearDown() override {
        StationTest::TearDown();
        CShape::SetDrawTarget(0, 0); // the overlay went with the view
    }
    // Started and on the screen, so mouse events find their widgets.
    void StartShown() {
        // An ASSERT that fails in a helper ends only the helper: the calling test runs on.
        Start();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    std::string RoiFile() const { return m_app / "Prod/616405_001/ROI.ini"; }
    void SetMagnify(CCameraView* view, int factor) {
        // The factor is set one step short and StepMagnify takes the last step, so the view
        // changes size by its own path: 2 starts from 1 and steps up, -2 starts from -1 and steps
        // down.
        view->m_nMagnify = factor > 0 ? factor - 1 : factor + 1;
        view->StepMagnify(factor > 0);
        ASSERT_EQ(view->m_nMagnify, factor);
    }
    // The display control's point that shows an image pixel.
    static QPoint ControlPoint(const CCameraView* view, QPoint image) {
        // Positive factors enlarge and negative ones reduce: image pixel (326, 236) is at (652,
        // 472) at factor 2 and at (163, 118) at -2. A magnification of 0 would divide by zero.
        const int m = view->m_nMagnify;
        return m > 0 ? image * m : image / -m;
    }
    static int OverlayAt(const CCameraView* view, int x, int y) {
        unsigned char value = 0;
        img::GetBlock(static_cast<img::Id>(view->Imlux().m_lOverlay), x, y, 1, 1, &value);
        return value;
    }
};

TEST_F(ShapeViewTest, ImagePointFollowsTheMagnification) {
    Start();
    CCameraView* view = m_frame->m_pView1;
    // Each case maps the control's point (10, 10) back to the image: at 2 it is halved to (5, 5),
    // at -3 tripled to (30, 30).
    const std::pair<int, QPoint> cases[] = {
        {1, {10, 10}}, {2, {5, 5}}, {-2, {20, 20}}, {-3, {30, 30}}};
    for (const auto& [factor, expected] : cases) {
        SetMagnify(view, factor);
        const QPoint corner = view->DisplayControl()->geometry().topLeft();
        bool inside = false;
        EXPECT_EQ(view->ImagePoint(corner + QPoint(10, 10), &inside), expected) << factor;
        EXPECT_TRUE(inside);
    }
    // Outside the shown image the point stays in the view's scrolled coordinates.
    const QRect shown = view->DisplayControl()->geometry();
    // The flag starts as the opposite of what is expected, here and in the loop, so ImagePoint has
    // to write it in both outcomes.
    bool inside = true;
    // bottomRight() of a QRect is still inside the rectangle; the 5 pixels more put the point
    // outside.
    const QPoint outside = shown.bottomRight() + QPoint(5, 5);
    EXPECT_EQ(view->ImagePoint(outside, &inside), outside + view->ScrollPosition());
    EXPECT_FALSE(inside);
}

TEST_F(ShapeViewTest, InitialUpdateLoadsTheRegionsWithTheirLimits) {
    // The file must exist before Start(), which loads the regions. Each section holds only the
    // keys under test, so the other edges show their defaults (100 and 380).
    WriteFileText(RoiFile(), "[Cammera_1]\nCircleWidth_0=-5\nCircleCenX_0=0\n"
                             "[Cammera_2]\nRectRight_0=10000\n"
                             "[Cammera_3]\nRectBottom_0=10000\nRectLeft_0=abc\n");
    Start();
    const CShapeList& shapes = m_frame->m_pView1->m_shapes;
    ASSERT_EQ(shapes.GetCount(), 3);
    EXPECT_EQ(shapes.GetAt(0).m_dW, 10);
    EXPECT_EQ(shapes.GetAt(0).m_dX, 1);
    EXPECT_EQ(shapes.GetAt(2).m_dW, 200);
    // The centre 280 and the width 200 give the edges 280 - 100 = 180 and 280 + 100 = 380.
    EXPECT_EQ(m_frame->m_pView1->GetShapeRect(2), (ImageRect{180, 180, 380, 380}));
    EXPECT_EQ(m_frame->m_pView2->m_rcRoi, (ImageRect{100, 100, 639, 380}));
    // The text "abc" ends at the lower limit 1, not at the default 100 that a missing key gives.
    EXPECT_EQ(m_frame->m_pView3->m_rcRoi, (ImageRect{1, 100, 380, 479}));
    // Loading fills m_rcRoi only; the copy being edited keeps its own start values until a page
    // sets it.
    EXPECT_EQ(m_frame->m_pView2->m_rcEdit, (ImageRect{150, 150, 250, 250}));
    EXPECT_FALSE(m_frame->m_pView2->m_bEditRoi);
}

// Circle C0 (radius 120 at 320, 240) grabbed near its centre and moved by (30, 20), at 1:1 and
// on a reduced picture (the enlarged one is larger than the pane; its conversion is tested above).
class ShapeDragViewTest : public ShapeViewTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShapeDragViewTest, DraggingCircleC0WithTheMouseMovesIt) {
    const int factor = GetParam();
    StartShown();
    CCDView1* view = m_frame->m_pView1;
    SetMagnify(view, factor);
    QApplication::processEvents();
    // The shapes are hidden after the start, and the hover passes over hidden shapes.
    view->m_shapes.GetAt(0).m_bVisible = true;
    QWidget* control = view->DisplayControl();
    // The press is (6, -4) off the centre and the drag keeps that offset: the centre goes from 320
    // to 350 and from 240 to 260, not to the mouse at (356, 256).
    const QPoint press = ControlPoint(view, {326, 236});
    const QPoint to = ControlPoint(view, {356, 256});
    // The cursor shows the handle that the move before found.
    QTest::mouseMove(control, press - QPoint(1, 1));
    QTest::mouseMove(control, press);
    EXPECT_EQ(view->m_shapes.m_nSelected, 0);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::SizeAllCursor);
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(control, to);
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, to);
    const CShape& c0 = view->m_shapes.GetAt(0);
    EXPECT_EQ(c0.m_dX, 350);
    EXPECT_EQ(c0.m_dY, 260);
    EXPECT_EQ(c0.m_dW, 120);
    // On the overlay: the ring at its new place, in green after the release; the old gone.
    EXPECT_EQ(OverlayAt(view, 350 + 120, 260), 250);
    // The old ring's leftmost pixel (200, 240) is about 151 from the new centre, well off the new
    // ring of radius 120, so only a leftover of the old drawing could colour it.
    EXPECT_EQ(OverlayAt(view, 320 - 120, 240), view->Imlux().m_lKeyColor);
    ASSERT_TRUE(view->SaveShapes());
    EXPECT_EQ(ReadProfileString(RoiFile(), "Cammera_1", "CircleCenX_0", ""), "350");
    EXPECT_EQ(ReadProfileString(RoiFile(), "Cammera_1", "CircleCenY_0", ""), "260");
}

INSTANTIATE_TEST_SUITE_P(Factors, ShapeDragViewTest, ::testing::Values(1, -2),
                         [](const auto& info) {
                             // Test names allow no minus sign, so the factor itself can't serve as
                             // the name. The std::string gives both branches one type.
                             return info.param < 0 ? std::string("reduced") : "full";
                         });

TEST_F(ShapeViewTest, ReleaseBeyondTheImageEndsTheDragOnTheView) {
    StartShown();
    CCDView1* view = m_frame->m_pView1;
    view->m_shapes.GetAt(0).m_bVisible = true;
    view->m_shapes.GetAt(1).m_bVisible = true;
    QWidget* control = view->DisplayControl();
    // No factor is set here: the control's points count as image pixels, which holds at 1:1.
    QTest::mouseMove(control, {326, 236});
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, {326, 236});
    QTest::mouseMove(control, {336, 236});
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, {control->width() + 30, 236});
    EXPECT_FALSE(CShape::s_bDragging);
    // Over C1's rim (radius 80 at 350, 240), then on without a button: C1 stays as it is.
    QTest::mouseMove(control, {407, 183});
    // (407, 183) is 57 right of and 57 above C1's centre, about 80.6 away and so on its rim. From
    // C0, now centred at 330, it is about 96 away, clear of that rim at 120.
    EXPECT_EQ(view->m_shapes.m_nSelected, 1);
    QTest::mouseMove(control, {430, 160});
    EXPECT_EQ(view->m_shapes.GetAt(1).m_dW, 80);
    EXPECT_EQ(view->m_shapes.GetAt(0).m_dX, 330);
}

TEST_F(ShapeViewTest, RegionCentreDragMovesAllFourEdgesOnlyForALoggedInOperator) {
    for (bool loggedIn : {true, false}) {
        StartShown();
        CCDView2* view = m_frame->m_pView2;
        SetMagnify(view, 1);
        m_doc->Session().LogIn(loggedIn ? "admin" : "");
        // The drag works on m_rcEdit; m_rcRoi changes only when it is copied back below.
        view->m_rcEdit = view->m_rcRoi; // as a teach page starts editing
        view->m_bEditRoi = true;
        QWidget* control = view->DisplayControl();
        QTest::mouseMove(control, {240, 240});
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, {240, 240});
        QTest::mouseMove(control, {250, 235});
        if (loggedIn) {
            EXPECT_EQ(view->viewport()->cursor().shape(), Qt::CrossCursor);
        }
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, {250, 235});
        // (240, 240) is the centre of 100 to 380. The move by (10, -5) shifts left and right by 10
        // and top and bottom by -5, so the size stays 280.
        const ImageRect expected =
            loggedIn ? ImageRect{110, 95, 390, 375} : ImageRect{100, 100, 380, 380};
        EXPECT_EQ(view->m_rcEdit, expected) << loggedIn;
        EXPECT_EQ(OverlayAt(view, expected.left, 200), 249) << loggedIn;
        EXPECT_EQ(OverlayAt(view, expected.left, expected.top - 1), view->Imlux().m_lKeyColor);
        view->m_rcRoi = view->m_rcEdit; // as the page saves
        ASSERT_TRUE(view->SaveRoi());
        EXPECT_EQ(ReadProfileString(RoiFile(), "Cammera_2", "RectLeft_0", ""),
                  std::to_string(expected.left));
        // Saving view 2 must write its own section only.
        EXPECT_EQ(ReadProfileString(RoiFile(), "Cammera_3", "RectLeft_0", "none"), "none");
        Stop();
        // Without this the second round would load the 110, 95, 390, 375 saved by the first
        // instead of the defaults it expects.
        std::filesystem::remove(RoiFile());
    }
}

TEST_F(ShapeViewTest, RegionIgnoresTheMouseWhileEditingIsOff) {
    StartShown();
    CCDView3* view = m_frame->m_pView3;
    SetMagnify(view, 1);
    // With an operator logged in, m_bEditRoi is the one condition left that can stop the same drag
    // as in the test above.
    m_doc->Session().LogIn("admin");
    view->m_rcEdit = {100, 100, 380, 380};
    QWidget* control = view->DisplayControl();
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, {240, 240});
    QTest::mouseMove(control, {250, 235});
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, {250, 235});
    EXPECT_EQ(view->m_rcEdit, (ImageRect{100, 100, 380, 380}));
    EXPECT_FALSE(view->IsDragging());
}

} // namespace
