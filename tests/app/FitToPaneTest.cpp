// Where a camera view puts its picture: the zoom that fits the pane, the centring in the pane
// the view really has (the grid stops above the status strip), and zooming about the point
// under the pane's centre.
#include "StationFixture.h"

#include "CommandIds.h"
#include "DisplayCtrl.h"
#include "ProfileFile.h"

#include <QScrollBar>
#include <cmath>

namespace {

struct FitCase {
    QSize image, pane;
    int magnify;
};

TEST(FitMagnifyTest, LargestZoomThatShowsTheWholePicture) {
    const FitCase cases[] = {
        {{640, 480}, {512, 746}, -2},   // left-right: 1:1 is 128 pixels too wide
        {{640, 480}, {1024, 746}, 1},   // a single layout
        {{640, 480}, {1024, 373}, -2},  // up-down: 480 rows in 373
        {{640, 480}, {341, 746}, -2},   // "Results View": 320 in 341
        {{640, 480}, {300, 746}, -3},   // 213 x 160
        {{640, 480}, {640, 480}, 1},    // exactly
        {{640, 480}, {639, 480}, -2},   // one pixel short
        {{320, 240}, {1024, 746}, 3},   // enlarged while it fits: 960 x 720
        {{100, 100}, {5000, 5000}, 16}, // never beyond the largest zoom
        {{640, 480}, {30, 30}, -16},    // nothing fits: the smallest picture
        {{640, 480}, {0, 0}, -16},      // a pane not laid out yet
        {{0, 0}, {512, 746}, 1},        // no image
    };
    for (const FitCase& c : cases) {
        EXPECT_EQ(CCameraView::FitMagnify(c.image, c.pane), c.magnify)
            << c.image.width() << "x" << c.image.height() << " in " << c.pane.width() << "x"
            << c.pane.height();
    }
}

// The picture's place must be centred in the viewport on every axis it fits.
void ExpectCentred(CCameraView* view) {
    const QRect picture = view->DisplayControl()->geometry();
    const QSize pane = view->viewport()->size();
    EXPECT_EQ(picture.size(), view->ShownSize()) << view->objectName().toStdString();
    if (picture.width() <= pane.width()) {
        EXPECT_EQ(picture.left(), (pane.width() - picture.width()) / 2)
            << view->objectName().toStdString();
    }
    if (picture.height() <= pane.height()) {
        EXPECT_EQ(picture.top(), (pane.height() - picture.height()) / 2)
            << view->objectName().toStdString();
    }
}

struct LayoutFitCase {
    int layout;
    std::vector<int> views; // 1..3: the views the layout shows
    int magnify;            // what each of them fits at
};

class FitLayoutTest : public StationTest, public ::testing::WithParamInterface<LayoutFitCase> {};

// Fit to Pane in each layout: the whole picture in the pane, centred in the pane the view has
// (not in half the screen or the screen's height), without scroll bars.
TEST_P(FitLayoutTest, FitPictureIsWholeAndCentredInItsPane) {
    const LayoutFitCase& c = GetParam();
    Start();
    m_doc->OnCommand(c.layout);
    CCameraView* views[] = {nullptr, m_frame->m_pView1, m_frame->m_pView2, m_frame->m_pView3};
    for (int number : c.views) {
        CCameraView* view = views[number];
        m_doc->SetActiveView(view);
        m_doc->OnCommand(ID_FIT_TO_PANE);
        EXPECT_TRUE(view->IsFittingPane());
        EXPECT_EQ(view->m_nMagnify, c.magnify) << number;
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible()) << number;
        EXPECT_FALSE(view->verticalScrollBar()->isVisible()) << number;
        ExpectCentred(view);
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, FitLayoutTest,
                         ::testing::Values(LayoutFitCase{ID_LAYOUT_LEFT_RIGHT, {1, 2}, -2},
                                           LayoutFitCase{ID_LAYOUT_ONLY_LEFT, {1}, 1},
                                           LayoutFitCase{ID_LAYOUT_ONLY_RIGHT, {2}, 1},
                                           LayoutFitCase{ID_LAYOUT_UP_DOWN, {1, 3}, -2},
                                           LayoutFitCase{ID_LAYOUT_RESULTS, {1, 2}, -2}),
                         [](const auto& info) { return std::to_string(info.param.layout); });

TEST_F(StationTest, PicturesAreCentredInThePaneAboveTheStatusStrip) {
    Start();
    m_doc->OnCommand(ID_LAYOUT_LEFT_RIGHT);
    // 1:1 in a 512-pixel column: too wide, so the picture scrolls sideways; upright it sits in
    // the middle of what the pane shows above its scroll bar (the grid ends at row 746).
    for (CCameraView* view :
         std::initializer_list<CCameraView*>{m_frame->m_pView1, m_frame->m_pView2}) {
        ASSERT_EQ(view->m_nMagnify, 1);
        ASSERT_LE(view->viewport()->height(), 746);
        EXPECT_EQ(view->DisplayControl()->y(), (view->viewport()->height() - 480) / 2);
        EXPECT_EQ(view->DisplayControl()->x(), -view->ScrollPosition().x());
    }
    // A single view at 1:1 in the whole grid: 192 pixels either side, 133 above and below.
    m_doc->OnCommand(ID_LAYOUT_ONLY_RIGHT);
    m_doc->SetActiveView(m_frame->m_pView2);
    m_doc->OnCommand(ID_ORIGINAL_SIZE);
    EXPECT_EQ(m_frame->m_pView2->DisplayControl()->geometry(), QRect(192, 133, 640, 480));
}

// A layout's zoom and "Original Size" start at the picture's top-left corner (where the
// operator's zoom keeps the centre), so image column x shows at the pane's column x.
TEST_F(StationTest, ALayoutStartsAtThePicturesCorner) {
    Start();
    m_doc->OnCommand(ID_LAYOUT_LEFT_RIGHT);
    CCameraView* view = m_frame->m_pView2;
    m_doc->SetActiveView(view);
    m_doc->OnCommand(ID_ZOOM_IN);
    view->horizontalScrollBar()->setValue(300);
    m_doc->OnCommand(ID_LAYOUT_UP_DOWN);
    m_doc->OnCommand(ID_LAYOUT_LEFT_RIGHT);
    for (CCameraView* shown : std::initializer_list<CCameraView*>{m_frame->m_pView1, view}) {
        EXPECT_EQ(shown->ScrollPosition(), QPoint(0, 0)) << shown->objectName().toStdString();
        EXPECT_EQ(shown->DisplayControl()->x(), 0) << shown->objectName().toStdString();
    }
    m_doc->OnCommand(ID_ZOOM_IN);
    view->horizontalScrollBar()->setValue(300);
    m_doc->OnCommand(ID_ORIGINAL_SIZE);
    EXPECT_EQ(view->ScrollPosition(), QPoint(0, 0));
}

// The fit lasts: a new layout fits the new pane, a restart fits again, a chosen zoom ends it.
TEST_F(StationTest, FitToPaneIsRememberedPerViewUntilAnotherZoom) {
    Setup("[BMPDisplay]\nMode=左右\n");
    Start(false);
    m_frame->MainView()->DeferredStartUp();
    CCameraView* view1 = m_frame->m_pView1;
    m_doc->SetActiveView(view1);
    m_doc->OnCommand(ID_FIT_TO_PANE);
    ASSERT_EQ(view1->m_nMagnify, -2);
    m_doc->OnCommand(ID_LAYOUT_ONLY_LEFT); // would be 2:1; fits the whole grid instead
    EXPECT_EQ(view1->m_nMagnify, 1);
    ExpectCentred(view1);
    m_doc->OnCommand(ID_LAYOUT_LEFT_RIGHT);
    EXPECT_EQ(view1->m_nMagnify, -2);
    EXPECT_EQ(m_frame->m_pView2->m_nMagnify, 1); // the other view keeps the layout's zoom
    Stop();
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "Magnify", "View1Fit", ""), "1");
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "Magnify", "View2Fit", ""), "0");

    Start(false);
    m_frame->MainView()->DeferredStartUp();
    view1 = m_frame->m_pView1;
    EXPECT_TRUE(view1->IsFittingPane());
    EXPECT_EQ(view1->m_nMagnify, -2);
    ExpectCentred(view1);
    m_doc->SetActiveView(view1);
    m_doc->OnCommand(ID_ZOOM_IN);
    EXPECT_FALSE(view1->IsFittingPane());
    m_doc->OnCommand(ID_LAYOUT_ONLY_LEFT);
    EXPECT_EQ(view1->m_nMagnify, 2);
    Stop();
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "Magnify", "View1Fit", ""), "0");
}

// The image point under the pane's centre, as the read-out finds it.
QPoint CentrePixel(CCameraView* view) {
    bool inside = false;
    const QPoint pixel = view->ImagePoint(view->viewport()->rect().center(), &inside);
    EXPECT_TRUE(inside);
    return pixel;
}

struct CentreZoomCase {
    int from;      // the factor zoomed from
    QPoint scroll; // where the picture was scrolled to first
    bool zoomIn;
};

class CentreZoomTest : public StationTest, public ::testing::WithParamInterface<CentreZoomCase> {};

// A screw head under the pane's centre stays there when the operator zooms (before, the
// picture's top-left corner stayed and the head left the screen).
TEST_P(CentreZoomTest, ZoomKeepsThePointUnderThePanesCentre) {
    const CentreZoomCase& c = GetParam();
    Start();
    m_doc->OnCommand(ID_LAYOUT_ONLY_LEFT);
    CCameraView* view = m_frame->m_pView1;
    view->ZoomFrom(c.from - 1);
    ASSERT_EQ(view->m_nMagnify, c.from);
    view->horizontalScrollBar()->setValue(c.scroll.x());
    view->verticalScrollBar()->setValue(c.scroll.y());
    const QPoint before = CentrePixel(view);
    m_doc->SetActiveView(view);
    m_doc->OnCommand(c.zoomIn ? ID_ZOOM_IN : ID_ZOOM_OUT);
    ASSERT_NE(view->m_nMagnify, c.from);
    const QPoint after = CentrePixel(view);
    // Within the pixels one screen pixel covers at the smaller of the two zooms.
    const int tolerance = std::max({1, -view->m_nMagnify, -c.from});
    EXPECT_LE(std::abs(after.x() - before.x()), tolerance) << before.x() << " -> " << after.x();
    EXPECT_LE(std::abs(after.y() - before.y()), tolerance) << before.y() << " -> " << after.y();
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, CentreZoomTest,
    ::testing::Values(CentreZoomCase{2, {200, 100}, true},  // 2 -> 3, scrolled both ways
                      CentreZoomCase{2, {250, 200}, true},  // 2 -> 3, at the far corner
                      CentreZoomCase{2, {0, 0}, true},      // from the top-left corner
                      CentreZoomCase{3, {600, 500}, false}, // 3 -> 2 in the middle
                      CentreZoomCase{4, {1500, 1200}, true}),
    [](const auto& info) { return std::to_string(info.index); });

} // namespace
