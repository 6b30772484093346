/*
 * Drives a started station's camera views and checks magnification, image placement, the pixel
 * read-out, the camera menu, command enabling and the target toggle. The tests reach the views
 * through the main frame and send commands and queries to the document, while mouse input goes as
 * synthetic events to a view's display control, so the real handlers run. Magnification tests
 * often write the factor directly and then call StepMagnify, since that call also lays the image
 * out again. Tests of stored factors write the profile with Setup before Start, because the views
 * take their factors from it as they start.
 */
#include "StationFixture.h"

#include "CommandIds.h"
#include "DisplayCtrl.h"
#include "NoticeDlg.h"
#include "ProfileFile.h"
#include "imaging/Imaging.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <vector>

namespace {

// Calls `onShow` as a pop-up menu shows (before its event loop runs anything posted) and
// closes the menu again.
class CMenuWatcher : public QObject {
public:
    // An application-wide filter is needed because the menu does not exist yet when the watcher is
    // made. It sees a Show event before the menu itself handles it.
    explicit CMenuWatcher(std::function<void()> onShow) : m_onShow(std::move(onShow)) {
        qApp->installEventFilter(this);
    }
    ~CMenuWatcher() override { qApp->removeEventFilter(this); }
    int m_nShown = 0;

protected:
    // Counts each menu that shows, runs the callback at once and queues the close. The zero timer
    // fires only once the menu's own event loop runs; without it a modal menu would wait for input
    // and the test would hang. The menu is the timer's context, so a menu destroyed earlier drops
    // the call.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QMenu*>(watched)) {
            ++m_nShown;
            m_onShow();
            QTimer::singleShot(0, static_cast<QMenu*>(watched), &QMenu::close);
        }
        // The event must pass on, or the menu would never finish showing.
        return false;
    }

private:
    std::function<void()> m_onShow;
};

TEST_F(StationTest, StepMagnifySequencesAndLimits) {
    Start();
    CCameraView* view = m_frame->m_pView1;
    struct Step {
        int from;
        bool zoomIn;
        int to;
    };
    // Both 1 and -1 stand for original size, so a step never goes from one to the other: zooming
    // out from 1 gives -2 and zooming in from -1 gives 2. The ends hold at 16 and -16, and a
    // factor of 0 steps in to 1.
    const Step steps[] = {{1, true, 2},  {1, false, -2},   {-2, true, -1},    {-1, true, 2},
                          {2, false, 1}, {16, true, 16},   {-16, false, -16}, {15, true, 16},
                          {0, true, 1},  {-15, false, -16}};
    for (const Step& s : steps) {
        view->m_nMagnify = s.from;
        view->StepMagnify(s.zoomIn);
        EXPECT_EQ(view->m_nMagnify, s.to) << s.from << (s.zoomIn ? " in" : " out");
    }
    // The view without a display steps the same way.
    CCameraView* aux = m_frame->m_pView4;
    EXPECT_EQ(aux->m_nMagnify, -2);
    aux->StepMagnify(true);
    EXPECT_EQ(aux->m_nMagnify, -1);
    EXPECT_EQ(aux->ShownSize(), QSize(640, 480));
}

TEST_F(StationTest, SmallImageIsCentredLargeOneSitsAtScrollOrigin) {
    Start();
    CCameraView* view = m_frame->m_pView1;
    view->m_nMagnify = -1; // to -2: 320 x 240 in the 512 x 746 pane above the status strip
    view->StepMagnify(false);
    // Centred in the pane: (512 - 320) / 2 = 96 and (746 - 240) / 2 = 253.
    EXPECT_EQ(view->DisplayControl()->geometry(), QRect(96, 253, 320, 240));
    view->m_nMagnify = 1; // to 2: 1280 x 960, larger than the control's frame: not centred
    view->StepMagnify(true);
    EXPECT_EQ(view->DisplayControl()->geometry().size(), QSize(1280, 960));
    // The control moves against the scroll offset, so its corner is the negated scroll position.
    EXPECT_EQ(view->DisplayControl()->geometry().topLeft(), -view->ScrollPosition());
}

// What the real start does to stored factors: the layout read at the deferred start-up resets
// the views it shows, the others keep their stored factor, and every factor is written back.
struct StoredMagnifyCase {
    const char* mode;
    int view1, view2; // after the start (View3 is stored as 3 and never shown in these)
};

class StoredMagnifyTest : public StationTest,
                          public ::testing::WithParamInterface<StoredMagnifyCase> {};

TEST_P(StoredMagnifyTest, StoredMagnificationAfterTheRealStartAndARestart) {
    const StoredMagnifyCase& c = GetParam();
    Setup(std::string("[Magnify]\nView1=5\nView3=3\n[BMPDisplay]\nMode=") + c.mode + "\n");
    Start(false);
    m_frame->MainView()->DeferredStartUp();
    EXPECT_EQ(m_frame->m_pView1->m_nMagnify, c.view1);
    EXPECT_EQ(m_frame->m_pView2->m_nMagnify, c.view2);
    EXPECT_EQ(m_frame->m_pView3->m_nMagnify, 3);
    Stop();
    Start(false);
    // No deferred start-up this time, so no layout resets the factors and the values seen are
    // those the first run wrote back.
    EXPECT_EQ(m_frame->m_pView1->m_nMagnify, c.view1);
    EXPECT_EQ(m_frame->m_pView2->m_nMagnify, c.view2);
    EXPECT_EQ(m_frame->m_pView3->m_nMagnify, 3);
}

// View2 has no stored entry, so the -2 in the last case is its starting factor, kept because that
// layout doesn't show it. In the second case View1 likewise keeps its stored 5 while View2 is
// reset to 2.
INSTANTIATE_TEST_SUITE_P(Layouts, StoredMagnifyTest,
                         ::testing::Values(StoredMagnifyCase{"左右", 1, 1},
                                           StoredMagnifyCase{"单右", 5, 2},
                                           StoredMagnifyCase{"单左", 2, -2}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(StationTest, StoredMagnificationOutsideTheRangeIsClamped) {
    // The two long values do not fit 32 bits. Wrapped, 3000000000 would become -1294967296 and
    // clamp to the wrong end, so the sign must survive the reading.
    const std::pair<const char*, int> cases[] = {
        {"-3000000000", -16}, {"3000000000", 16}, {"-17", -16}, {"17", 16}, {"16", 16}, {"-1", -1}};
    for (const auto& [stored, expected] : cases) {
        Setup(std::string("[Magnify]\nView1=") + stored + "\n");
        Start(false);
        EXPECT_EQ(m_frame->m_pView1->m_nMagnify, expected) << stored;
        Stop();
    }
}

// An image whose red value at (x, y) is (x + 3 * y) % 256.
void FillPattern(long buffer, int width, int height) {
    // Blue and green stay 0; offset 2 is red in packed BGR. The assertion below ends only this
    // helper, not the calling test.
    std::vector<unsigned char> bgr(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bgr[(static_cast<size_t>(y) * width + x) * 3 + 2] =
                static_cast<unsigned char>((x + 3 * y) % 256);
    ASSERT_TRUE(img::PutFrame(static_cast<img::Id>(buffer), img::kPackedBgr, bgr.data()));
}

TEST_F(StationTest, ReadoutAtFactorsTwoAndMinusTwo) {
    Start();
    CCameraView* view = m_frame->m_pView1;
    FillPattern(view->Imlux().m_lImage, 640, 480);
    // Control point (10, 10) is halved at factor 2, giving pixel (5, 5) and 5 + 3 * 5 = 20; at -2
    // it is doubled, giving (20, 20) and 20 + 60 = 80.
    const std::pair<int, QString> cases[] = {{2, "CCD1(5,5) = 20"}, {-2, "CCD1(20,20) = 80"}};
    for (const auto& [factor, expected] : cases) {
        // Starts one step short of the wanted factor, so that StepMagnify arrives at it and
        // resizes the control.
        view->m_nMagnify = factor > 0 ? factor - 1 : factor + 1;
        view->StepMagnify(factor > 0);
        ASSERT_EQ(view->m_nMagnify, factor);
        const QPoint corner = view->DisplayControl()->geometry().topLeft();
        EXPECT_EQ(view->ReadoutText(corner + QPoint(10, 10)), expected);
    }
    // Outside the image: no read-out, the pane keeps its text.
    EXPECT_EQ(view->ReadoutText(view->DisplayControl()->geometry().bottomRight() + QPoint(5, 5)),
              QString());
}

TEST_F(StationTest, MouseMoveWritesTheReadoutPane) {
    Start();
    CCameraView* view = m_frame->m_pView1;
    view->m_nMagnify = -1;
    view->StepMagnify(false); // -2, centred
    FillPattern(view->Imlux().m_lImage, 640, 480);
    EXPECT_EQ(m_frame->PaneText(ID_PANE_CCD1), "CCD1(0000, 0000) = 000");
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 4), QPointF(3, 4), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view->DisplayControl(), &move);
    // At -2 the point (3, 4) is pixel (6, 8), and 6 + 3 * 8 = 30. Swapped axes would give 8 + 18 =
    // 26.
    EXPECT_EQ(m_frame->PaneText(ID_PANE_CCD1), "CCD1(6,8) = 30");
}

TEST_F(StationTest, RightPressMakesTheViewActiveBeforeItsMenuOpens) {
    Start();
    // Another view is active first, so only the press can make CCD3's view the active one.
    m_doc->SetActiveView(m_frame->m_pView1);
    CCameraView* view = m_frame->m_pView3;
    CCameraView* activeAtShow = nullptr;
    CMenuWatcher watcher([&] { activeAtShow = m_doc->ActiveView(); });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), QPointF(3, 4), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(view->DisplayControl(), &press);
    EXPECT_EQ(watcher.m_nShown, 1);
    EXPECT_EQ(activeAtShow, view);
}

TEST_F(StationTest, MenuHoldsEveryEntryInOrder) {
    Start();
    QMenu menu;
    m_doc->BuildCameraMenu(&menu);
    QStringList entries;
    for (QAction* action : menu.actions())
        entries << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(entries.join("|").toStdString(),
              "Left - Right View|Only - Left View|Only - Right View|Up - Down View|View setup|-|"
              "Hide Target|Show Target|-|Open File|-|Start Video|Stop Video|-|Zoom In|Zoom Out|"
              "Fit to Pane|Original Size|-|Clear Mark|-|Setup|中文版本|Exit");
    // The index counts separators too; entry 4 is "View setup", whose actions carry their command
    // ID as data.
    QMenu* viewSetup = menu.actions()[4]->menu();
    ASSERT_NE(viewSetup, nullptr);
    EXPECT_EQ(viewSetup->actions()[0]->data().toInt(), ID_FLIP_SET);
}

TEST_F(StationTest, EnablingRulesFollowLoginAndOpenTools) {
    Start();
    // Each digit in the strings below stands for one command in this order. Logging in turns off
    // only the login command, and an open port dialog turns off only ID_PORT_SETUP.
    const int ids[] = {ID_LOGIN, ID_LOGOUT,      ID_USER_MGMT, ID_PORT_SETUP,
                       ID_TEACH, ID_RUN_MEASURE, ID_EXIT};
    auto enabled = [&] {
        std::string s;
        for (int id : ids)
            s += m_doc->IsCommandEnabled(id) ? '1' : '0';
        return s;
    };
    EXPECT_EQ(enabled(), "1000011");
    m_doc->Session().LogIn("admin");
    EXPECT_EQ(enabled(), "0111111");
    CTorvaneDocTestPeer::SetPortDlgOpenSilently(*m_doc, true);
    EXPECT_EQ(enabled(), "0110111");
}

} // namespace

namespace {

void DoubleClick(QWidget* target) {
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &click);
}

TEST_F(StationTest, DoubleClickLocksAndClearsTargetsOneAtATime) {
    Start();
    m_frame->MainView()->DeferredStartUp();
    CCDView1* view1 = m_frame->m_pView1;
    // A double-click in CCD3 goes to CCD1's lock.
    DoubleClick(m_frame->m_pView3->DisplayControl());
    EXPECT_TRUE(m_doc->Targets().m_bTargetsShown);
    EXPECT_EQ(m_doc->Targets().m_pNoticeDlg->Text(), "Lock Target");
    EXPECT_TRUE(view1->IsToggleRunning());
    // If this click counted, it would clear the targets just locked.
    DoubleClick(view1->DisplayControl()); // still running: ignored
    EXPECT_TRUE(m_doc->Targets().m_bTargetsShown);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !view1->IsToggleRunning(); }));
    DoubleClick(view1->DisplayControl());
    EXPECT_FALSE(m_doc->Targets().m_bTargetsShown);
    EXPECT_EQ(m_doc->Targets().m_pNoticeDlg->Text(), "Clear Target");
    // Clearing leaves no toggle running, unlike locking, which has to be waited for.
    EXPECT_FALSE(view1->IsToggleRunning());
}

} // namespace
