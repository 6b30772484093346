// The last inspected part drawn over the live views: routed from the station's inspection
// through the document to the views that show its frames, in the item's colour at the place
// the engine measured, following zoom and scroll, replaced by the next part, gone when
// inspection stops.
#include "MakePartFigures.h"
#include "../StationFixture.h"

#include "DisplayCtrl.h"
#include "InspectionFigures.h"
#include "InspectReasons.h"
#include "InspectionOverlay.h"
#include "StationInspection.h"

#include "TargetWnd.h"
#include "TimerTable.h"
#include "TorvaneView.h"
#include "imaging/Imaging.h"

#include <QRegularExpression>
#include <QScrollBar>

#include <functional>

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
        SPartFigures figures = MakePartFigures(part, result);
        figures.nPart = ++m_nParts;
        emit m_doc->Inspection()->PartMeasured(figures);
    }
    std::int64_t m_nParts = 0;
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
    m_doc->Settings().m_bIsHrnFlip[0] = true;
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

// Once the part is gone (the targets released, a new trigger, or the fresh time over) its
// figures fade and a label says which part they show and how old it is; the next part's
// figures show at full strength again.
TEST_F(InspectionOverlayTest, FiguresOfAPartThatIsGoneFadeAndSayItsNumberAndAge) {
    const QPoint rim = ViewportPoint(g_pCCDView1, 260, 150);
    const std::pair<const char*, std::function<void()>> causes[] = {
        {"targets released", [&] { m_doc->OnTargetsLocked(false); }},
        {"a new trigger", [&] { ASSERT_TRUE(m_doc->Inspection()->TriggerNow("manual")); }},
        {"fresh time over",
         [&] {
             InspectionOverlayOf(g_pCCDView1)->SetFreshMs(50);
             ReportMeasuredPart();
             ASSERT_TRUE(
                 ProcessEventsUntil([&] { return InspectionOverlayOf(g_pCCDView1)->IsAged(); }));
             InspectionOverlayOf(g_pCCDView1)->SetFreshMs(CInspectionOverlay::kFreshMs);
         }},
    };
    for (const auto& [name, cause] : causes) {
        ReportMeasuredPart();
        CInspectionOverlay* overlay = InspectionOverlayOf(g_pCCDView1, false);
        ASSERT_NE(overlay, nullptr);
        EXPECT_FALSE(overlay->IsAged()) << name;
        EXPECT_EQ(overlay->AgeText(), "") << name;
        EXPECT_TRUE(ColourNear(g_pCCDView1, rim, EColour::kRed)) << name;

        cause();
        EXPECT_TRUE(overlay->IsAged()) << name;
        EXPECT_TRUE(QRegularExpression(QString("^Part %1, \\d+ s ago$").arg(m_nParts))
                        .match(overlay->AgeText())
                        .hasMatch())
            << name << ": " << overlay->AgeText().toStdString();
        EXPECT_TRUE(overlay->HasFigures()) << name; // still there, but not as current
        EXPECT_FALSE(ColourNear(g_pCCDView1, rim, EColour::kRed)) << name;
        // The label in the visible picture's bottom-left corner, in amber (on the overlay
        // itself: the health banner may lie over the view).
        const QPoint corner =
            overlay->mapFrom(g_pCCDView1->viewport(), ShownPicture(g_pCCDView1).bottomLeft());
        const QImage shot = overlay->grab().toImage();
        bool amber = false;
        for (int y = corner.y() - 26; y <= corner.y(); ++y)
            for (int x = corner.x(); x < corner.x() + 120; ++x) {
                const QColor c = shot.pixelColor(x, y);
                amber = amber || (c.red() > 200 && c.green() > 150 && c.blue() < 120);
            }
        EXPECT_TRUE(amber) << name;
        m_doc->StopInspection(); // the trigger's part must not replace the next figures
        m_doc->StartInspection();
    }
}

// A locked target (opacity 200 of 255) over CCD1 never dims the figures or the failed names:
// neither when the part comes after the lock nor when the target is laid anew over them.
// A failed item on the view says what to teach when a region or the pattern kept it from being
// measured; a value out of its limits is named alone.
TEST(InspectionOverlayNames, AnItemARegionKeptFromBeingMeasuredSaysWhatToTeach) {
    SInspectedPart part;
    part.items = {Item(1, 0, EItemVerdict::kError, "头径尺寸"),
                  Item(3, 0, EItemVerdict::kTooLarge, "真圆度"),
                  Item(6, 0, EItemVerdict::kPass, "针孔同心")};
    part.items[0].strReason = reason::kHeadEdgeNotCircle;
    SInspectionResult result;
    result.bPartPresent = true;
    const SPartFigures figures = MakePartFigures(part, result);
    EXPECT_EQ(FailedItemTexts(figures.frames[0]).join('|').toStdString(),
              "Head diameter: Teach C0|Out of round");
}

TEST_F(InspectionOverlayTest, FiguresAndFailedNamesStayAboveALockedTargetAtFullStrength) {
    m_frame->MainView()->Timers()->KillTimer(CTorvaneView::kTimerStartUp);
    m_frame->MainView()->DeferredStartUp();
    CTargetWnd* target = m_doc->Targets().m_pTarget1;
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(img::Clear(static_cast<img::Id>(g_pCCDView1->Imlux().m_lImage), 0xFFFFFF));
    m_doc->StopInspection(); // the lock must not trigger a part that replaces the figures
    g_pCCDView1->ShowTargets(true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return target->IsShowingPicture(); }));
    ASSERT_EQ(target->ShownAlpha(), CTargetWnd::kDefaultAlpha);
    m_doc->StartInspection();

    const QRect shown = ShownPicture(g_pCCDView1);
    const QRect names(shown.right() - 90, shown.top(), 90, 26);
    for (const bool laidAnew : {false, true}) {
        ReportMeasuredPart();
        if (laidAnew) // the target raised over the views again, as a new lock does
            target->LoadTarget(QRect(g_pCCDView1->DisplayControl()->mapToGlobal(QPoint(0, 0)),
                                     g_pCCDView1->DisplayControl()->size()),
                               m_doc->Targets().m_strTempFolder);
        ASSERT_TRUE(target->isVisible());
        EXPECT_TRUE(ColourNear(g_pCCDView1, ViewportPoint(g_pCCDView1, 260, 150), EColour::kRed))
            << laidAnew;
        EXPECT_TRUE(ColourIn(g_pCCDView1, names, EColour::kRed)) << laidAnew;
    }
}
