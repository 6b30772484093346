// The marks over the camera views and the rates pane, in a station on the offscreen platform,
// with a status section written here with the service's writer functions.
#include "../StationFixture.h"

#include "../../support/PaintCounter.h"
#include "CaptureStatus.h"
#include "DisplayCtrl.h"
#include "SignalMark.h"
#include "StatusStrip.h"
#include "TimerTable.h"

#include <QEvent>
#include <QImage>
#include <QThread>
#include <QTranslator>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kMs = 1000000;

class SignalMarkTest : public StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        m_status = CreateCaptureStatus();
        ASSERT_NE(m_status, nullptr);
        for (int slot = 0; slot < kCaptureStatusSlots; ++slot)
            SetSlotState(*m_status, slot, ECaptureState::kLive);
    }
    void TearDown() override {
        StationTest::TearDown();
        ReleaseCaptureStatus();
        shm_unlink(GetCaptureStatusName().c_str());
    }
    void StartWithFakeClock() {
        Start(true);
        m_frame->MainView()->Health().SetClock([this] { return m_nNowNs; });
        // Every health check is the test's own (Check).
        m_frame->MainView()->Timers()->KillTimer(CTorvaneView::kTimerFrames);
        // The deferred start-up (banner, target windows) changes what lies above the pictures;
        // it runs first, so no test sees it in the middle.
        ASSERT_TRUE(
            ProcessEventsUntil([this] { return m_frame->MainView()->Banner() != nullptr; }));
    }
    void Publish(int slot) {
        BeginSlotWrite(*m_status, slot);
        EndSlotWrite(*m_status, slot);
    }
    // One frame tick's health check at `ms` on the fake clock.
    void Check(std::int64_t ms) {
        if (SCaptureStatus* status = GetWrittenCaptureStatus())
            Heartbeat(*status);
        m_nNowNs = ms * kMs;
        m_frame->MainView()->CheckCameraHealth();
    }
    // The service ends: its pid is gone, its section unmapped and removed.
    void EndService() {
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        waitpid(child, nullptr, 0);
        m_status->header.nServicePid = child;
        m_status->header.nServiceStartTicks = 0;
        ReleaseCaptureStatus();
        shm_unlink(GetCaptureStatusName().c_str());
        m_status = nullptr;
    }
    static bool IsMarked(CCameraView* view) {
        CSignalMark* mark = CSignalMark::Find(view->viewport());
        return mark && mark->isVisible();
    }
    static QString MarkText(CCameraView* view) {
        CSignalMark* mark = CSignalMark::Find(view->viewport());
        return mark && mark->isVisible() ? mark->Text() : QString();
    }

    SCaptureStatus* m_status = nullptr;
    std::int64_t m_nNowNs = 0;
};

TEST_F(SignalMarkTest, MarkAppearsAfterOneSecondWithoutFramesAndGoesWithTheNextFrame) {
    StartWithFakeClock();
    CCameraView* view1 = m_frame->m_pView1;
    CCameraView* view2 = m_frame->m_pView2;
    Check(0);
    Publish(0);
    Publish(1);
    Check(10);
    EXPECT_FALSE(IsMarked(view1));
    EXPECT_FALSE(IsMarked(view2));

    // Camera 1 stops; camera 2 goes on.
    for (std::int64_t ms = 20; ms < 1010; ms += 10) {
        Publish(1);
        Check(ms);
        ASSERT_FALSE(IsMarked(view1)) << ms;
    }
    Publish(1);
    Check(1010);
    EXPECT_EQ(MarkText(view1), "CCD1 — NO SIGNAL");
    EXPECT_FALSE(IsMarked(view2));

    // On screen: a red band across the top of the picture's visible part, the view otherwise
    // unchanged.
    CSignalMark* mark = CSignalMark::Find(view1->viewport());
    const QRect picture =
        view1->DisplayControl()->geometry().intersected(view1->viewport()->rect());
    EXPECT_EQ(mark->geometry(), QRect(picture.topLeft(), QSize(picture.width(), 40)));
    const QImage shot = view1->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(mark->geometry().left() + 3, mark->geometry().top() + 3),
              QColor(200, 0, 0));

    Publish(0);
    Check(1020);
    EXPECT_FALSE(IsMarked(view1));
}

TEST_F(SignalMarkTest, StoppedCameraIsMarkedAtOnce) {
    StartWithFakeClock();
    Check(0);
    Publish(0);
    Publish(1);
    SetSlotState(*m_status, 1, ECaptureState::kStopped);
    Check(10);
    EXPECT_FALSE(IsMarked(m_frame->m_pView1));
    EXPECT_EQ(MarkText(m_frame->m_pView2), "CCD2 — NO SIGNAL");
}

// "Stop Video" freezes CCD1: an amber "VIDEO STOPPED" band at once, whatever the camera does,
// and the strip says it; live again, the band goes.
TEST_F(SignalMarkTest, StoppedVideoIsMarkedAndTheStripSaysIt) {
    StartWithFakeClock();
    CCameraView* view1 = m_frame->m_pView1;
    view1->SetLive(false);
    for (std::int64_t ms = 0; ms <= 1200; ms += 40) {
        Publish(0);
        Publish(1);
        Check(ms);
    }
    EXPECT_EQ(MarkText(view1), "CCD1 — VIDEO STOPPED");
    EXPECT_FALSE(IsMarked(m_frame->m_pView2));
    CSignalMark* mark = CSignalMark::Find(view1->viewport());
    const QImage shot = view1->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(mark->geometry().left() + 3, mark->geometry().top() + 3),
              QColor(190, 110, 0));
    EXPECT_EQ(m_frame->StatusStrip()->CamerasText(), "CCD1 video stopped  CCD2 live 25.0 fps");

    view1->SetLive(true);
    for (std::int64_t ms = 1240; ms <= 2800; ms += 40) {
        Publish(0);
        Check(ms);
    }
    EXPECT_FALSE(IsMarked(view1));
    EXPECT_EQ(m_frame->StatusStrip()->CamerasText(), "CCD1 live 25.0 fps  CCD2 NO SIGNAL");
}

TEST_F(SignalMarkTest, WithoutASectionBothViewsSayTheServiceIsNotRunning) {
    ReleaseCaptureStatus();
    shm_unlink(GetCaptureStatusName().c_str());
    m_status = nullptr;
    StartWithFakeClock();
    Check(0);
    EXPECT_EQ(MarkText(m_frame->m_pView1), "CCD1 — capture service not running");
    EXPECT_EQ(MarkText(m_frame->m_pView2), "CCD2 — capture service not running");
    EXPECT_FALSE(IsMarked(m_frame->m_pView3)); // not shown in this layout
}

TEST_F(SignalMarkTest, ChineseBuildShowsTheMarkInChinese) {
    QTranslator translator;
    ASSERT_TRUE(translator.load(QStringLiteral(":/i18n/torvane_zh.qm")));
    QCoreApplication::installTranslator(&translator);
    StartWithFakeClock();
    Check(0);
    SetSlotState(*m_status, 0, ECaptureState::kStopped);
    Check(10);
    const QString noSignal = MarkText(m_frame->m_pView1);
    SetSlotState(*m_status, 0, ECaptureState::kNoDevice); // the service found no camera
    Check(300);
    const QString noCamera = MarkText(m_frame->m_pView1);
    SetSlotState(*m_status, 0, ECaptureState::kStopped);
    EndService();
    Check(600);
    const QString noService = MarkText(m_frame->m_pView1);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(noSignal, "CCD1 — 无信号");
    EXPECT_EQ(noCamera, "CCD1 — 未找到相机");
    EXPECT_EQ(noService, "CCD1 — 采集服务未运行");
}

TEST_F(SignalMarkTest, MarkIsPaintedOnlyWhenItsStateChanges) {
    StartWithFakeClock();
    CCameraView* view = m_frame->m_pView1;
    Check(0);
    Publish(0);
    Check(10);
    Check(1100); // no signal
    ASSERT_TRUE(IsMarked(view));
    CSignalMark* mark = CSignalMark::Find(view->viewport());
    CPaintCounter counter;
    mark->installEventFilter(&counter);
    // The mark's first paint may come a little later (the platform paces window updates): wait
    // until nothing more is painted for 100 ms, then count from zero.
    for (int quiet = 0, round = 0; quiet < 5 && round < 100; ++round) {
        const int before = counter.m_nPaints;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
        quiet = counter.m_nPaints == before ? quiet + 1 : 0;
    }
    counter.m_nPaints = 0;

    // The picture beneath changes and is repainted at every tick; the mark stays as it is (the
    // camera counts as stopped, so its new frames keep the mark).
    SetSlotState(*m_status, 0, ECaptureState::kStopped);
    CPaintCounter pictures;
    for (QWidget* picture : view->DisplayControl()->findChildren<QWidget*>())
        picture->installEventFilter(&pictures);
    for (int tick = 0; tick < 20; ++tick) {
        BeginSlotWrite(*m_status, 0);
        std::memset(GetFrameSlot(0), 10 * tick, kFrameSlotBytes);
        EndSlotWrite(*m_status, 0);
        m_frame->MainView()->TransferFrames();
        Check(1110 + 10 * tick);
        QApplication::processEvents();
    }
    EXPECT_GE(pictures.m_nPaints, 20);
    EXPECT_EQ(counter.m_nPaints, 0);

    // Another text is painted (once the event loop gets to it).
    EndService();
    Check(1500);
    ASSERT_EQ(MarkText(view), "CCD1 — capture service not running");
    QApplication::processEvents();
    EXPECT_GE(counter.m_nPaints, 1);
    mark->removeEventFilter(&counter);
}

TEST_F(SignalMarkTest, StatusBarShowsRateAndAgeOfTheShownCameras) {
    StartWithFakeClock();
    for (std::int64_t ms = 0; ms <= 1200; ms += 10) {
        if (ms % 40 == 0) {
            Publish(0);
            Publish(1);
        }
        Check(ms);
    }
    EXPECT_EQ(m_frame->PaneText(CMainFrame::kPaneCameraRates),
              "CCD1 25.0 fps, 0 ms  CCD2 25.0 fps, 0 ms");
}

// Another user's object under a section's name, as a second local user could leave it.
void Squat(const std::string& name) {
    shm_unlink(name.c_str());
    const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0) << name;
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    ASSERT_EQ(fchown(fd, 54321, 54321), 0) << "the tests run as root";
    close(fd);
}

struct SquatCase {
    const char* section; // "frame" or "status"
    const char* mark;    // CCD1's mark
    const char* log;     // what the log says
};

class SectionSquatTest : public SignalMarkTest, public ::testing::WithParamInterface<SquatCase> {};

// A section held by another user is refused; the views name the cause and the log says it.
TEST_P(SectionSquatTest, TheMarksNameTheCauseAndTheLogSaysIt) {
    const SquatCase c = GetParam();
    const bool frame = std::string(c.section) == "frame";
    std::string name;
    if (frame) {
        name = getenv("TORVANE_FRAME_SECTION");
    } else {
        ReleaseCaptureStatus();
        m_status = nullptr;
        name = GetCaptureStatusName();
    }
    Squat(name);
    ::testing::internal::CaptureStderr();
    StartWithFakeClock();
    Check(0);
    Check(300);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(MarkText(m_frame->m_pView1), QString("CCD1 — ") + c.mark);
    EXPECT_EQ(MarkText(m_frame->m_pView2), QString("CCD2 — ") + c.mark);
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_NE(log.find("uid 54321"), std::string::npos) << log;
    shm_unlink(name.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SectionSquatTest,
    ::testing::Values(SquatCase{"frame", "frame section held by another user",
                                "is held by another user (uid 54321): no pictures"},
                      SquatCase{"status", "status section held by another user",
                                "is held by another user (uid 54321): camera health"}),
    [](const auto& info) { return std::string(info.param.section); });

} // namespace
