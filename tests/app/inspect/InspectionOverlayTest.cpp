// The last inspected part drawn over the live views: routed from the station's inspection
// through the document to the views that show its frames, in the item's colour at the place
// the engine measured, following zoom and scroll, replaced by the next part, gone when
// inspection stops.
#include "../StationFixture.h"

#include "DisplayCtrl.h"
#include "InspectionFigures.h"
#include "InspectionOverlay.h"
#include "StationInspection.h"

#include <QScrollBar>

namespace {

enum class EColour { kRed, kGreen };

bool IsColour(QColor c, EColour colour) {
    if (colour == EColour::kRed)
        return c.red() > 180 && c.green() < 90 && c.blue() < 90;
    return c.green() > 160 && c.red() < 90 && c.blue() < 90;
}

// Picture pixel (x, y) of `view` in its viewport, worked out from the zoom factor and where
// the display control stands (not from the overlay's own mapping).
QPoint ViewportPoint(const CCameraView* view, double x, double y) {
    const double scale = view->m_nMagnify > 0 ? view->m_nMagnify : 1.0 / -view->m_nMagnify;
    const QPoint corner = view->DisplayControl()->pos();
    return corner + QPoint(int((x + 0.5) * scale), int((y + 0.5) * scale));
}

// The part of the picture the view's pane shows, in viewport coordinates.
QRect ShownPicture(const CCameraView* view) {
    return view->DisplayControl()->geometry() & view->viewport()->rect();
}

// Whether a pixel of the colour lies within 2 pixels of `at` in the viewport's picture.
bool ColourNear(const CCameraView* view, QPoint at, EColour colour) {
    const QImage shot = const_cast<CCameraView*>(view)->viewport()->grab().toImage();
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at + QPoint(dx, dy);
            if (shot.rect().contains(p) && IsColour(shot.pixelColor(p), colour))
                return true;
        }
    return false;
}

// Whether any pixel of the colour lies in `area` of the viewport.
bool ColourIn(const CCameraView* view, QRect area, EColour colour) {
    const QImage shot = const_cast<CCameraView*>(view)->viewport()->grab().toImage();
    area &= shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (IsColour(shot.pixelColor(x, y), colour))
                return true;
    return false;
}

SInspectedItem Item(int id, int camera, EItemVerdict verdict, const char* name) {
    SInspectedItem item;
    item.nItemId = id;
    item.nCamera = camera;
    item.strName = name;
    item.eVerdict = verdict;
    return item;
}

class InspectionOverlayTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        Setup("[Inspect]\nEnabled=1\nTrigger=lock\n");
        Start();
        m_doc->StartInspection();
        ASSERT_NE(m_doc->Inspection(), nullptr);
        ASSERT_TRUE(g_pCCDView1 && g_pCCDView2 && g_pCCDView3);
    }
    // The station's inspection reports a part (as its runner would).
    void Report(const SInspectedPart& part, const SInspectionResult& result) {
        emit m_doc->Inspection()->PartMeasured(MakePartFigures(part, result));
    }
    // A head diameter failing (a circle round (200, 150), radius 60, on CCD1's frame), the
    // roundness passing on the same circle, and a total length passing (a line along y = 300
    // on the side frame).
    void ReportMeasuredPart() {
        SInspectedPart part;
        part.items = {Item(1, 0, EItemVerdict::kTooLarge, "头径尺寸"),
                      Item(3, 0, EItemVerdict::kPass, "真圆度"),
                      Item(12, 2, EItemVerdict::kPass, "总长")};
        SInspectionResult result;
        result.bPartPresent = true;
        result.items[0].geometry.circles.push_back({{200, 150}, 60});
        result.items[2].geometry.circles.push_back({{200, 150}, 60});
        result.items[11].geometry.lines.push_back({{100, 300}, {500, 300}});
        Report(part, result);
    }
    bool HasFigures(CCameraView* view) {
        CInspectionOverlay* overlay = InspectionOverlayOf(view, false);
        return overlay && overlay->HasFigures();
    }
};

} // namespace

TEST_F(InspectionOverlayTest, MeasuredPartIsDrawnInItsVerdictsColourWhereItWasMeasured) {
    ReportMeasuredPart();
    // CCD1: the failed circle in red on its rim (over the passed item's circle there), not at
    // its centre; its name top right.
    EXPECT_TRUE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 260, 150), EColour::kRed));
    EXPECT_TRUE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 200, 90), EColour::kRed));
    EXPECT_FALSE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 200, 150), EColour::kRed));
    EXPECT_FALSE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 260, 150), EColour::kGreen));
    const QRect shown = ShownPicture(g_pCCDView1);
    EXPECT_TRUE(
        ColourIn(g_pCCDView1, QRect(shown.right() - 90, shown.top(), 90, 26), EColour::kRed));
    // The side frame's figure on the view slot 1 feeds (CCD2 beside CCD1), in green.
    EXPECT_TRUE(ColourNear(g_pCCDView2, ViewportPoint(g_pCCDView2, 300, 300), EColour::kGreen));
    EXPECT_FALSE(ColourNear(g_pCCDView2, ViewportPoint(g_pCCDView2, 300, 300), EColour::kRed));
    EXPECT_FALSE(HasFigures(g_pCCDView3));
}

TEST_F(InspectionOverlayTest, FiguresFollowTheViewsZoomAndScroll) {
    ReportMeasuredPart();
    g_pCCDView1->ZoomFrom(1); // 2:1, larger than the pane: it scrolls
    ASSERT_EQ(g_pCCDView1->m_nMagnify, 2);
    QScrollBar* bar = g_pCCDView1->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    QApplication::processEvents();
    const QPoint rim = ViewportPoint(g_pCCDView1, 260, 150);
    ASSERT_TRUE(g_pCCDView1->viewport()->rect().contains(rim));
    EXPECT_TRUE(ColourNear(g_pCCDView1, rim, EColour::kRed));
    EXPECT_TRUE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 200, 210), EColour::kRed));
    EXPECT_FALSE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 230, 150), EColour::kRed));
}

// A part not found ("NO PART") or timed out ("TIME-OUT"): a mark instead of the last figures.
TEST_F(InspectionOverlayTest, PartNotFoundOrTimedOutShowsItsMarkInsteadOfTheLastFigures) {
    for (const bool timedOut : {false, true}) {
        ReportMeasuredPart();
        SInspectedPart part;
        part.bPartPresent = timedOut; // a time-out reports the part present
        part.bTimedOut = timedOut;
        Report(part, SInspectionResult());
        EXPECT_FALSE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 260, 150), EColour::kRed));
        EXPECT_FALSE(
            ColourNear(g_pCCDView2, ViewportPoint(g_pCCDView2, 300, 300), EColour::kGreen));
        // The mark: a red-framed box with red text in the middle of each shown frame.
        for (CCameraView* view :
             {static_cast<CCameraView*>(g_pCCDView1), static_cast<CCameraView*>(g_pCCDView2)}) {
            const QRect middle(ShownPicture(view).center() - QPoint(40, 20), QSize(80, 40));
            EXPECT_TRUE(ColourIn(view, middle, EColour::kRed))
                << view->objectName().toStdString() << (timedOut ? " time-out" : " no part");
        }
    }
}

// The engine measures frames turned as shown, so with a camera's flip the figures are drawn
// where they say (not mirrored a second time), and on CCD3 for the side frame in the up-down
// layout.
TEST_F(InspectionOverlayTest, FiguresLieInShownPixelsAndFollowTheLayoutsSlotTable) {
    m_doc->m_productSettings.m_bIsHrnFlip[0] = true;
    ReportMeasuredPart();
    const int width = g_pCCDView1->ImageSize().width();
    EXPECT_TRUE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 260, 150), EColour::kRed));
    EXPECT_FALSE(
        ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, width - 1 - 260, 150), EColour::kRed));

    m_doc->ApplyLayout(DisplayMode::UpDown);
    EXPECT_FALSE(HasFigures(g_pCCDView1)); // another layout: figures of the old places go
    EXPECT_FALSE(HasFigures(g_pCCDView2));
    ReportMeasuredPart();
    EXPECT_TRUE(HasFigures(g_pCCDView3));
    EXPECT_FALSE(HasFigures(g_pCCDView2));
}

TEST_F(InspectionOverlayTest, NextPartReplacesTheFiguresAndStoppingInspectionClearsThem) {
    ReportMeasuredPart();
    SInspectedPart part; // the next part passes with its head elsewhere
    part.items = {Item(1, 0, EItemVerdict::kPass, "头径尺寸")};
    SInspectionResult result;
    result.bPartPresent = true;
    result.items[0].geometry.circles.push_back({{400, 300}, 50});
    Report(part, result);
    EXPECT_FALSE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 260, 150), EColour::kRed));
    EXPECT_TRUE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 450, 300), EColour::kGreen));
    EXPECT_FALSE(HasFigures(g_pCCDView2)); // no side items this time

    m_doc->StopInspection();
    EXPECT_FALSE(HasFigures(g_pCCDView1));
    EXPECT_FALSE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 450, 300), EColour::kGreen));
}
