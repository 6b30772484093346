#include "StationFixture.h"

#include "CommandIds.h"
#include "ProfileFile.h"
#include "StatusStrip.h"
#include "ThinSplitterWnd.h"
#include "VerdictGlance.h"

namespace {

QRect PaneRect(QWidget* pane) {
    return pane->isVisibleTo(pane->parentWidget()) ? pane->geometry() : QRect();
}

TEST_F(StationTest, FullScreenGridBeforeAnyLayout) {
    Start();
    int current = 0, minimum = 0;
    m_frame->m_wndGridSplitter->GetRowInfo(0, current, minimum);
    EXPECT_EQ(current, 746);
    m_frame->m_wndGridSplitter->GetColumnInfo(1, current, minimum);
    EXPECT_EQ(current, 512);
    m_frame->m_wndGridSplitter->GetColumnInfo(0, current, minimum);
    EXPECT_EQ(current, 0);
    // The grid fills the screen above the status strip, which takes the bottom rows; toolbar
    // and status bar lie beyond the screen, the main view beneath the strip.
    EXPECT_EQ(QRect(m_frame->m_wndGridSplitter->mapTo(m_frame.get(), QPoint(0, 0)) + m_frame->pos(),
                    m_frame->m_wndGridSplitter->size()),
              QRect(0, 0, 1024, 746));
    QWidget* strip = m_frame->StatusStrip();
    EXPECT_EQ(QRect(strip->mapTo(m_frame.get(), QPoint(0, 0)) + m_frame->pos(), strip->size()),
              QRect(0, 746, 1024, 22));
    const QRect mainView(m_frame->MainView()->mapTo(m_frame.get(), QPoint(0, 0)) + m_frame->pos(),
                         m_frame->MainView()->size());
    EXPECT_TRUE(!m_frame->MainView()->isVisibleTo(m_frame.get()) ||
                mainView.intersected(QRect(0, 0, 1024, 768)).top() >= 746);
}

struct LayoutCase {
    int command;
    const char* name;
    QRect view1, view2, view3;
    int magnify1, magnify2, magnify3;
};

class LayoutTest : public StationTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, SplitterPanesAndZoomFollowTheLayout) {
    const LayoutCase& c = GetParam();
    Start();
    // Start from another layout so that every size of the table is really set.
    m_doc->OnCommand(c.command == ID_LAYOUT_ONLY_RIGHT ? ID_LAYOUT_UP_DOWN : ID_LAYOUT_ONLY_RIGHT);
    m_doc->OnCommand(c.command);
    EXPECT_EQ(m_doc->DisplayModeText(), c.name);
    EXPECT_EQ(PaneRect(m_frame->m_pView1), c.view1);
    EXPECT_EQ(PaneRect(m_frame->m_pView2), c.view2);
    EXPECT_EQ(PaneRect(m_frame->m_pView3), c.view3);
    EXPECT_EQ(PaneRect(m_frame->m_pView5), QRect());
    EXPECT_EQ(PaneRect(m_frame->m_pView6), QRect());
    const std::pair<CCameraView*, int> zooms[] = {{m_frame->m_pView1, c.magnify1},
                                                  {m_frame->m_pView2, c.magnify2},
                                                  {m_frame->m_pView3, c.magnify3}};
    for (const auto& [view, magnify] : zooms) {
        if (magnify != 0) { // 0: the layout leaves this view's zoom alone
            EXPECT_EQ(view->m_nMagnify, magnify) << view->objectName().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutTest,
    ::testing::Values(
        // The grid is the screen's height less the status strip (746 of 768).
        LayoutCase{ID_LAYOUT_LEFT_RIGHT, "左右", {0, 0, 512, 746}, {513, 0, 511, 746}, {}, 1, 1, 0},
        LayoutCase{ID_LAYOUT_ONLY_LEFT, "单左", {0, 0, 1024, 746}, {}, {}, 2, 0, 0},
        LayoutCase{ID_LAYOUT_ONLY_RIGHT, "单右", {}, {0, 0, 1024, 746}, {}, 0, 2, 0},
        LayoutCase{ID_LAYOUT_UP_DOWN, "上下", {0, 0, 1024, 373}, {}, {0, 374, 1024, 372}, 1, 0, 1},
        // Two thirds for the cameras at 1:2, the last third for the results view.
        LayoutCase{ID_LAYOUT_RESULTS, "结果显示", {0, 0, 341, 746}, {342, 0, 340, 746}, {}, -2, -2,
                   0}),
    [](const auto& info) { return std::to_string(info.param.command); });

TEST_F(StationTest, ResultsViewLayoutShowsTheResultsViewOnTheScreen) {
    Setup("[BMPDisplay]\nMode=结果显示\n");
    Start(false);
    m_frame->MainView()->DeferredStartUp();
    EXPECT_EQ(m_doc->DisplayModeText(), "结果显示");
    QWidget* results = m_frame->findChild<QWidget*>("RstView");
    ASSERT_TRUE(results);
    // The last third of the grid, which is the screen less the status strip (746 of 768).
    EXPECT_EQ(QRect(results->mapTo(m_frame.get(), QPoint(0, 0)) + m_frame->pos(), results->size()),
              QRect(683, 0, 341, 746));
    QWidget* stat = results->findChild<QWidget*>("StatGrid");
    ASSERT_TRUE(stat);
    QWidget* glance = results->findChild<QWidget*>("VerdictGlance");
    ASSERT_TRUE(glance);
    // The glance and the grids fit that pane, not the screen behind the strip: the glance a
    // quarter of 746, the statistics below it a fifth of 746 - 10, the items the rest.
    EXPECT_TRUE(glance->isVisibleTo(results));
    EXPECT_EQ(glance->geometry(), QRect(0, 0, 332, 186));
    EXPECT_EQ(stat->geometry(), QRect(0, 191, 332, 147));
    EXPECT_EQ(results->findChild<QWidget*>("ResultGrid")->geometry(), QRect(0, 343, 332, 393));
    // Nothing else shows a glance: it is off in the other layouts unless set.
    EXPECT_EQ(m_frame->findChildren<CVerdictGlance*>().size(), 1);
    m_doc->OnCommand(ID_LAYOUT_LEFT_RIGHT); // the grids go back to their place
    EXPECT_EQ(stat->geometry().width(), 1024 - 652 - 30);
    EXPECT_FALSE(glance->isVisibleTo(results));
}

// [BMPDisplay] VerdictGlance=1: the other layouts show the verdict in the grid's bottom right
// corner, below the pictures at 1:1 and above the scroll bars; the "Results View" shows only its
// own.
TEST_F(StationTest, VerdictGlanceSettingShowsItInTheCornerOfTheOtherLayouts) {
    Setup("[BMPDisplay]\nMode=左右\nVerdictGlance=1\n");
    Start(false);
    m_frame->MainView()->DeferredStartUp();
    CVerdictGlance* corner = nullptr;
    for (CVerdictGlance* glance : m_frame->findChildren<CVerdictGlance*>())
        if (glance->parentWidget() == m_frame->m_wndGridSplitter)
            corner = glance;
    ASSERT_TRUE(corner);
    EXPECT_TRUE(corner->isVisibleTo(m_frame.get()));
    EXPECT_EQ(corner->geometry(), QRect(1024 - 340, 746 - 14 - 128, 340, 128));
    // A part reaches it, and the trigger of the next ages it.
    SInspectedPart part;
    part.bPartOk = true;
    emit m_doc->PartInspected(part);
    EXPECT_EQ(corner->Verdict().eMark, EGlanceMark::kOk);
    emit m_doc->PartFiguresAged();
    EXPECT_TRUE(corner->IsAged());
    m_doc->OnCommand(ID_LAYOUT_RESULTS);
    EXPECT_FALSE(corner->isVisibleTo(m_frame.get()));
    m_doc->OnCommand(ID_LAYOUT_UP_DOWN);
    EXPECT_TRUE(corner->isVisibleTo(m_frame.get()));
}

TEST_F(StationTest, StoredLayoutIsAppliedAtStartUpAndWrittenAtExit) {
    Setup("[BMPDisplay]\nMode=单右\n");
    Start(false);
    m_frame->MainView()->DeferredStartUp();
    EXPECT_EQ(PaneRect(m_frame->m_pView2), QRect(0, 0, 1024, 746));
    EXPECT_EQ(m_frame->m_pView2->m_nMagnify, 2);
    Stop();
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "BMPDisplay", "Mode", ""), "单右");
}

TEST_F(StationTest, UnknownLayoutBecomesLeftRightAfterOneRun) {
    Setup("[BMPDisplay]\nMode=abc\n");
    Start(false);
    m_frame->MainView()->DeferredStartUp();
    EXPECT_EQ(m_doc->DisplayModeText(), "左右");
    EXPECT_EQ(PaneRect(m_frame->m_pView1), QRect(0, 0, 512, 746));
    Stop();
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "BMPDisplay", "Mode", ""), "左右");
}

TEST_F(StationTest, ThinSplitterHidesTracksBelowTheirMinimum) {
    using Track = CThinSplitterWnd::Track;
    // ideal, minimum → current size; the last track takes the rest.
    std::vector<Track> tracks{{300, 1}, {0, 0}, {100, 0}};
    CThinSplitterWnd::LayoutTracks(tracks, 1000);
    EXPECT_EQ(tracks[0].current, 300);
    EXPECT_EQ(tracks[1].current, 0);
    EXPECT_EQ(tracks[2].current, 699);
    EXPECT_EQ(tracks[2].position, 301);

    std::vector<Track> squeezed{{990, 1}, {100, 50}};
    CThinSplitterWnd::LayoutTracks(squeezed, 1000);
    EXPECT_EQ(squeezed[0].current, 999); // the 9 pixels left are below 50: they go to track 0
    EXPECT_EQ(squeezed[1].current, 0);

    std::vector<Track> tooSmall{{40, 50}, {100, 0}};
    CThinSplitterWnd::LayoutTracks(tooSmall, 500);
    EXPECT_EQ(tooSmall[0].current, 0); // ideal below minimum: hidden
    EXPECT_EQ(tooSmall[1].current, 500);
}

} // namespace
