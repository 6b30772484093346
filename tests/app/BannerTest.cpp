// The banner: a corner of the camera grid where it covers no live picture, no results grid and
// no alignment figures, in every layout; hidden where there is none, or by the setting.
#include "StationFixture.h"

#include "AlignmentBadge.h"
#include "AlignmentFeed.h"
#include "BannerPlace.h"
#include "CommandIds.h"
#include "DisplayCtrl.h"
#include "RstView.h"
#include "StatusStrip.h"
#include "TimerTable.h"

#include <QTableWidget>

namespace {

struct CornerCase {
    const char* name;
    std::vector<QRect> avoid;
    std::optional<QPoint> corner;
};

TEST(BannerCornerTest, FirstClearCornerTopsFirst) {
    const QRect area(0, 0, 1024, 746);
    const QSize banner(524, 111);
    const CornerCase cases[] = {
        {"nothing to avoid", {}, QPoint(492, 8)},
        {"left-right pictures at 1:1", {{0, 127, 512, 480}, {513, 127, 511, 480}}, QPoint(492, 8)},
        {"results grids on the right", {{683, 0, 332, 184}, {683, 190, 332, 546}}, QPoint(8, 8)},
        {"tops taken", {{0, 0, 1024, 200}}, QPoint(492, 627)},
        {"a figure in the bottom-right", {{0, 0, 1024, 200}, {900, 700, 50, 20}}, QPoint(8, 627)},
        {"pictures fill the grid", {{0, 0, 1024, 373}, {192, 374, 640, 372}}, std::nullopt},
        {"a rectangle that only touches", {{0, 119, 1024, 100}}, QPoint(492, 8)},
    };
    for (const CornerCase& c : cases)
        EXPECT_EQ(BannerCorner(area, banner, c.avoid), c.corner) << c.name;
    EXPECT_EQ(BannerCorner(QRect(0, 0, 500, 746), banner, {}), std::nullopt); // too narrow
    EXPECT_EQ(BannerCorner(area, QSize(), {}), std::nullopt);
}

QRect ScreenRect(const QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// What the banner must never cover: each shown picture's part on the screen, the results
// grids and the alignment figures.
std::vector<std::pair<std::string, QRect>> Watched(CMainFrame& frame) {
    std::vector<std::pair<std::string, QRect>> watched;
    for (CCameraView* view :
         std::initializer_list<CCameraView*>{frame.m_pView1, frame.m_pView2, frame.m_pView3}) {
        if (!view->isVisible())
            continue;
        const QRect picture = view->DisplayControl()->geometry() & view->viewport()->rect();
        watched.emplace_back(
            view->objectName().toStdString(),
            QRect(view->viewport()->mapToGlobal(picture.topLeft()), picture.size()));
    }
    for (QWidget* grid : {static_cast<QWidget*>(frame.m_pResultView->StatGrid()),
                          static_cast<QWidget*>(frame.m_pResultView->ResultGrid())}) {
        if (grid->isVisible())
            watched.emplace_back(grid->objectName().toStdString(), ScreenRect(grid));
    }
    for (int slot = 0; frame.MainView()->Alignment() && slot < 2; ++slot) {
        if (const QWidget* badge = frame.MainView()->Alignment()->Badge(slot);
            badge && badge->isVisible())
            watched.emplace_back("figures " + std::to_string(slot), ScreenRect(badge));
    }
    return watched;
}

struct BannerLayoutCase {
    int layout;
    bool fit;   // Fit to Pane on the shown views after the layout
    bool shown; // at 1024 x 768 a clear corner exists
};

class BannerLayoutTest : public StationTest,
                         public ::testing::WithParamInterface<BannerLayoutCase> {};

TEST_P(BannerLayoutTest, BannerCoversNothingTheOperatorWatches) {
    const BannerLayoutCase& c = GetParam();
    Start(false);
    m_frame->MainView()->Timers()->KillTimer(CTorvaneView::kTimerStartUp);
    m_frame->MainView()->DeferredStartUp();
    m_doc->OnCommand(c.layout);
    if (c.fit) {
        for (CCameraView* view : std::initializer_list<CCameraView*>{
                 m_frame->m_pView1, m_frame->m_pView2, m_frame->m_pView3}) {
            if (!view->isVisible())
                continue;
            m_doc->SetActiveView(view);
            m_doc->OnCommand(ID_FIT_TO_PANE);
        }
    }
    QWidget* banner = m_frame->MainView()->Banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->isVisible(), c.shown);
    if (!banner->isVisible())
        return;
    const QRect rect = ScreenRect(banner);
    EXPECT_TRUE(QRect(0, 0, 1024, 746).contains(rect)); // on the screen, above the strip
    for (const auto& [name, watched] : Watched(*m_frame))
        EXPECT_FALSE(rect.intersects(watched)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BannerLayoutTest,
    ::testing::Values(BannerLayoutCase{ID_LAYOUT_LEFT_RIGHT, false, true},
                      BannerLayoutCase{ID_LAYOUT_LEFT_RIGHT, true, true},
                      BannerLayoutCase{ID_LAYOUT_ONLY_LEFT, false, false}, // 2:1 fills the pane
                      BannerLayoutCase{ID_LAYOUT_ONLY_LEFT, true, true},
                      BannerLayoutCase{ID_LAYOUT_ONLY_RIGHT, false, false},
                      BannerLayoutCase{ID_LAYOUT_UP_DOWN, false, false},
                      BannerLayoutCase{ID_LAYOUT_UP_DOWN, true, false}, // 352 pixels beside
                      BannerLayoutCase{ID_LAYOUT_RESULTS, false, true}),
    [](const auto& info) { return std::to_string(info.index); });

// A zoom that grows a picture under the banner sends it to another corner or hides it; the
// setting hides it for good.
TEST_F(StationTest, BannerMovesWhenAZoomReachesItAndTheSettingHidesIt) {
    Start(false);
    m_frame->MainView()->Timers()->KillTimer(CTorvaneView::kTimerStartUp);
    m_frame->MainView()->DeferredStartUp();
    QWidget* banner = m_frame->MainView()->Banner();
    ASSERT_TRUE(banner->isVisible());
    m_doc->SetActiveView(m_frame->m_pView2);
    m_doc->OnCommand(ID_ZOOM_IN); // 2:1 fills CCD2's pane
    for (const auto& [name, watched] : Watched(*m_frame))
        EXPECT_FALSE(banner->isVisible() && ScreenRect(banner).intersects(watched)) << name;
    Stop();

    Setup("[BMPDisplay]\nShowBanner=0\n");
    Start(false);
    m_frame->MainView()->Timers()->KillTimer(CTorvaneView::kTimerStartUp);
    m_frame->MainView()->DeferredStartUp();
    EXPECT_FALSE(m_frame->MainView()->Banner()->isVisible());
    m_doc->OnCommand(ID_LAYOUT_RESULTS);
    EXPECT_FALSE(m_frame->MainView()->Banner()->isVisible());
}

} // namespace
