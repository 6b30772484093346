/*
 * Checks how a camera frame gets from its slot into a view's image, and then some smaller parts of
 * the station around it. The frame tests write patterns whose bytes tell where a pixel came from
 * and which frame it belongs to, run a transfer and read the display buffer back. Tests on
 * StationTest go through a started station and its layouts, while the ConsistentTransfer tests
 * drive the sequence lock on private buffers, once with a second thread writing. The rest covers
 * the clock text, toolbar strip, skin file, notice and flip dialog, partly through files in the
 * test's application folder.
 */
#include "StationFixture.h"

#include "CaptureStatus.h"
#include "ClockText.h"
#include "CommandIds.h"
#include "FlipDlg.h"
#include "FrameTransfer.h"
#include "ImageToolBar.h"
#include "NoticeDlg.h"
#include "ProfileFile.h"
#include "Skin.h"
#include "TimerTable.h"
#include "imaging/Imaging.h"

#include <QCheckBox>
#include <QImage>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A frame whose pixel (x, y) is B = x % 256, G = y % 256, R = seed.
std::vector<unsigned char> MakeFrame(unsigned char seed) {
    std::vector<unsigned char> frame(kFrameSlotBytes);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            // Coordinates wrap at 256, so columns 10 and 266 have the same blue. Tests must take
            // the expected value modulo 256 too, and a shift by exactly 256 pixels would go
            // unseen.
            unsigned char* p = frame.data() + FramePixelOffset(0, x, y);
            p[0] = static_cast<unsigned char>(x % 256);
            p[1] = static_cast<unsigned char>(y % 256);
            p[2] = seed;
        }
    return frame;
}

// Gives the bytes in blue, green, red order. With MakeFrame, index 2 is therefore the seed, which
// is why the layout tests look at [2] to tell which frame a view shows.
std::array<unsigned char, 3> PixelOf(long buffer, int x, int y) {
    std::array<unsigned char, 3> bgr{};
    img::GetBlock(static_cast<img::Id>(buffer), x, y, 1, 1, bgr.data());
    return bgr;
}

struct FlipCase {
    bool horizontal, vertical;
};

class FlipTest : public StationTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FlipTest, TransferMirrorsAsTheFlagsSay) {
    const FlipCase& c = GetParam();
    Start(false);
    CCameraView* view = m_frame->m_pView1;
    const std::vector<unsigned char> frame = MakeFrame(7);
    ASSERT_TRUE(TransferSlot(frame.data(), view->Imlux().m_lImage, view->StageBuffer(),
                             {c.horizontal, c.vertical}, 640, 480));
    for (QPoint p : {QPoint(0, 0), QPoint(10, 20), QPoint(639, 479)}) {
        // The source column and row that must appear at p. With both flips, p = (10, 20) shows
        // source (629, 459), so blue is 629 % 256 = 117 and green is 459 % 256 = 203. Red is the
        // same wherever the pixel came from.
        const int sx = c.horizontal ? 639 - p.x() : p.x();
        const int sy = c.vertical ? 479 - p.y() : p.y();
        auto pixel = PixelOf(view->Imlux().m_lImage, p.x(), p.y());
        EXPECT_EQ(pixel[0], sx % 256) << p.x() << "," << p.y();
        EXPECT_EQ(pixel[1], sy % 256) << p.x() << "," << p.y();
        EXPECT_EQ(pixel[2], 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Flips, FlipTest,
                         ::testing::Values(FlipCase{false, false}, FlipCase{false, true},
                                           FlipCase{true, false}, FlipCase{true, true}));

TEST_F(StationTest, OtherImageSizeGetsTheFrameCentredWithoutReadingPastTheSlot) {
    // A slot-sized allocation: any read past it is caught by the address sanitizer build.
    const std::vector<unsigned char> frame = MakeFrame(9);
    Setup("[CurrentProduct]\nCameraSnapSizeType=1\n");
    Start(false);
    CCameraView* view = m_frame->m_pView1;
    ASSERT_TRUE(TransferSlot(frame.data(), view->Imlux().m_lImage, view->StageBuffer(), {}, 576, 576));
    // 576 x 576: columns 32..607 of the frame, rows 0..479 at 48..527, black above and below.
    EXPECT_EQ(PixelOf(view->Imlux().m_lImage, 0, 48), (std::array<unsigned char, 3>{32, 0, 9}));
    // The wider frame loses (640 - 576) / 2 = 32 columns on each side, and the shorter one gets
    // (576 - 480) / 2 = 48 black rows above and below. The last visible pixel is thus source
    // column 575 + 32 = 607, blue 95, and source row 527 - 48 = 479, green 223.
    EXPECT_EQ(PixelOf(view->Imlux().m_lImage, 575, 527),
              (std::array<unsigned char, 3>{607 % 256, 479 % 256, 9}));
    // Row 10 lies in the black band above the picture. Red in the frame is 9 throughout, so a zero
    // here cannot be a frame pixel.
    EXPECT_EQ(PixelOf(view->Imlux().m_lImage, 10, 10), (std::array<unsigned char, 3>{0, 0, 0}));
}

TEST_F(StationTest, SecondCameraFeedsCCD3OnlyInUpDown) {
    Start();
    const std::vector<unsigned char> first = MakeFrame(1), second = MakeFrame(2);
    // The slots are written directly, without the sequence lock. These stations run without a
    // status section, so a call to TransferFrames puts the slot's content without asking whether
    // it is new.
    std::memcpy(GetFrameSlot(0), first.data(), kFrameSlotBytes);
    std::memcpy(GetFrameSlot(1), second.data(), kFrameSlotBytes);
    CTorvaneView* main = m_frame->MainView();

    m_doc->OnCommand(ID_LAYOUT_LEFT_RIGHT);
    main->TransferFrames();
    EXPECT_EQ(PixelOf(m_frame->m_pView1->Imlux().m_lImage, 5, 5)[2], 1);
    EXPECT_EQ(PixelOf(m_frame->m_pView2->Imlux().m_lImage, 5, 5)[2], 2);
    EXPECT_EQ(PixelOf(m_frame->m_pView3->Imlux().m_lImage, 5, 5)[2], 255); // still white

    m_doc->OnCommand(ID_LAYOUT_UP_DOWN);
    const std::vector<unsigned char> third = MakeFrame(3);
    // Only the second slot gets new content. View 3 turning to 3 while view 2 stays at 2 shows
    // that the layout decides which view this slot feeds.
    std::memcpy(GetFrameSlot(1), third.data(), kFrameSlotBytes);
    main->TransferFrames();
    EXPECT_EQ(PixelOf(m_frame->m_pView3->Imlux().m_lImage, 5, 5)[2], 3);
    EXPECT_EQ(PixelOf(m_frame->m_pView2->Imlux().m_lImage, 5, 5)[2], 2); // frozen
}

TEST_F(StationTest, StoppedViewKeepsItsLastPicture) {
    Start();
    std::memcpy(GetFrameSlot(0), MakeFrame(1).data(), kFrameSlotBytes);
    std::memcpy(GetFrameSlot(1), MakeFrame(1).data(), kFrameSlotBytes);
    m_frame->MainView()->TransferFrames();
    // The stop and start commands act on the active view, so view 1 has to be made active first.
    // It is still active when ID_START_VIDEO is sent.
    m_doc->SetActiveView(m_frame->m_pView1);
    m_doc->OnCommand(ID_STOP_VIDEO);
    std::memcpy(GetFrameSlot(0), MakeFrame(5).data(), kFrameSlotBytes);
    std::memcpy(GetFrameSlot(1), MakeFrame(5).data(), kFrameSlotBytes);
    m_frame->MainView()->TransferFrames();
    EXPECT_EQ(PixelOf(m_frame->m_pView1->Imlux().m_lImage, 3, 3)[2], 1);
    // View 2 taking the new frame proves that the transfer did run, so view 1 kept its old picture
    // because it was stopped.
    EXPECT_EQ(PixelOf(m_frame->m_pView2->Imlux().m_lImage, 3, 3)[2], 5);
    m_doc->OnCommand(ID_START_VIDEO);
    m_frame->MainView()->TransferFrames();
    EXPECT_EQ(PixelOf(m_frame->m_pView1->Imlux().m_lImage, 3, 3)[2], 5);
}

TEST_F(StationTest, FrameTimerShowsTheSlotsWithoutBeingCalled) {
    Start();
    std::memcpy(GetFrameSlot(0), MakeFrame(42).data(), kFrameSlotBytes);
    // Without a status section the 10 ms tick is what shows the frames.
    EXPECT_EQ(m_frame->MainView()->Timers()->Interval(CTorvaneView::kTimerFrames), 10);
    EXPECT_TRUE(ProcessEventsUntil(
        [&] { return PixelOf(m_frame->m_pView1->Imlux().m_lImage, 1, 1)[2] == 42; }));
}

// A slot of the frame section with its status, in this process, and a view's two buffers.
struct LockedSlot {
    std::unique_ptr<SCaptureStatus> status = std::make_unique<SCaptureStatus>();
    std::vector<unsigned char> slot = std::vector<unsigned char>(kFrameSlotBytes);
    long display = img::NewBuffer(img::kDefault, 3, kFrameWidth, kFrameHeight, 8, img::kAttrImage);
    long stage = img::NewBuffer(img::kDefault, 3, kFrameWidth, kFrameHeight, 8, img::kAttrImage);
    // The two image buffers are plain ids and must be released by hand. The unique_ptr member
    // makes the struct impossible to copy, so no second object can release the same ids.
    ~LockedSlot() {
        img::Release(static_cast<img::Id>(display));
        img::Release(static_cast<img::Id>(stage));
    }
    // The fill has to stay between the two calls, or a reader could take a half-written slot for a
    // whole frame. A publish moves the sequence on by two: the first gives 2, the second 4.
    void Publish(unsigned char value) {
        BeginSlotWrite(*status, 1);
        std::fill(slot.begin(), slot.end(), value);
        EndSlotWrite(*status, 1);
    }
    // Pass the sequence of the last frame shown to get a copy only when there is a newer one, or
    // kNoFrameSequence to ask for the present frame regardless. The slot index 1 must match the
    // one in Publish.
    SSlotTransfer Transfer(std::uint64_t shown, CFlipPair flips = {}) {
        return TransferSlotConsistent(status.get(), 1, slot.data(), display, stage, flips,
                                      kFrameWidth, kFrameHeight, shown);
    }
    std::vector<unsigned char> Shown() const {
        std::vector<unsigned char> pixels(kFrameSlotBytes);
        img::GetBlock(static_cast<img::Id>(display), 0, 0, kFrameWidth, kFrameHeight,
                      pixels.data());
        return pixels;
    }
    // One pixel is enough where the slot was filled with a single value; tests that look for mixed
    // frames use Shown instead.
    unsigned char ShownValue() const { return PixelOf(display, 320, 240)[0]; }
};

TEST(ConsistentTransfer, PutsOnlyNewWholeFrames) {
    LockedSlot s;
    s.Publish(10);
    SSlotTransfer first = s.Transfer(kNoFrameSequence);
    EXPECT_EQ(first.eResult, ESlotTransfer::kShown);
    EXPECT_EQ(first.nSequence, 2u);
    EXPECT_EQ(s.ShownValue(), 10);

    // Unchanged: neither copied nor put (the mark the test leaves in the buffer stays).
    img::Clear(static_cast<img::Id>(s.display), 0x030303);
    SSlotTransfer again = s.Transfer(first.nSequence);
    EXPECT_EQ(again.eResult, ESlotTransfer::kUnchanged);
    EXPECT_EQ(again.nSequence, 2u);
    EXPECT_EQ(s.ShownValue(), 3);

    // A write under way is no new frame yet; forced (a changed view), the copy does not end in
    // time and the last whole frame stays.
    BeginSlotWrite(*s.status, 1);
    std::fill(s.slot.begin(), s.slot.begin() + kFrameSlotBytes / 2, 20);
    EXPECT_EQ(s.Transfer(first.nSequence).eResult, ESlotTransfer::kUnchanged);
    SSlotTransfer busy = s.Transfer(kNoFrameSequence);
    EXPECT_EQ(busy.eResult, ESlotTransfer::kBusy);
    // A caller that keeps this value asks with kNoFrameSequence again next time, so a changed view
    // still gets its frame once the write has ended.
    EXPECT_EQ(busy.nSequence, kNoFrameSequence);
    EXPECT_EQ(s.ShownValue(), 3);
    std::fill(s.slot.begin() + kFrameSlotBytes / 2, s.slot.end(), 20);
    EndSlotWrite(*s.status, 1);

    // first.nSequence is still 2, so the finished second write, sequence 4, counts as new.
    // Flipping a frame of one value changes nothing, so a byte other than 20 would be left over
    // from the mark or an earlier frame.
    SSlotTransfer next = s.Transfer(first.nSequence, {true, true});
    EXPECT_EQ(next.eResult, ESlotTransfer::kShown);
    EXPECT_EQ(next.nSequence, 4u);
    const std::vector<unsigned char> shown = s.Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 20), std::ptrdiff_t(kFrameSlotBytes));

    // A changed view (flips) asks again with kNoFrameSequence and gets the same frame.
    EXPECT_EQ(s.Transfer(kNoFrameSequence).eResult, ESlotTransfer::kShown);
}

TEST(ConsistentTransfer, WithoutAStatusSectionEverySlotIsPut) {
    LockedSlot s;
    std::fill(s.slot.begin(), s.slot.end(), 7);
    for (int i = 0; i < 2; ++i) {
        // Clearing before each pass shows that the second transfer puts the picture again. The
        // sequence 2 passed in has no effect when the status is null.
        img::Clear(static_cast<img::Id>(s.display), 0);
        SSlotTransfer t = TransferSlotConsistent(nullptr, 1, s.slot.data(), s.display, s.stage, {},
                                                 kFrameWidth, kFrameHeight, 2);
        EXPECT_EQ(t.eResult, ESlotTransfer::kShown);
        EXPECT_EQ(t.nSequence, kNoFrameSequence);
        EXPECT_EQ(s.ShownValue(), 7);
    }
    EXPECT_EQ(TransferSlotConsistent(nullptr, 1, s.slot.data(), 0, 0, {}, kFrameWidth, kFrameHeight)
                  .eResult,
              ESlotTransfer::kRefused);
}

// A writer fills the slot with one value per frame, a frame every few hundred microseconds (a
// camera far faster than real ones); every frame the transfer shows holds one value only.
TEST(ConsistentTransfer, AShownFrameNeverMixesTwoGrabs) {
    LockedSlot s;
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        for (unsigned value = 1; !stop.load(); ++value) {
            s.Publish(static_cast<unsigned char>(value));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::uint64_t shown = kNoFrameSequence;
    int frames = 0, mixed = 0;
    // The attempt limit ends the loop even if no transfer succeeds; the check on the frame count
    // then fails instead of the test hanging.
    for (int attempt = 0; attempt < 200000 && frames < 200; ++attempt) {
        // The flips repeat every six attempts: 0 has none, 1 has both, 3 only horizontal, 4 only
        // vertical. Frames of one value look the same mirrored, so the mixing check holds for each
        // of them.
        const SSlotTransfer t = s.Transfer(shown, {attempt % 2 == 1, attempt % 3 == 1});
        if (t.eResult != ESlotTransfer::kShown) {
            std::this_thread::sleep_for(std::chrono::microseconds(20)); // until the next frame
            continue;
        }
        shown = t.nSequence;
        ++frames;
        const std::vector<unsigned char> pixels = s.Shown();
        mixed +=
            std::count(pixels.begin(), pixels.end(), pixels[0]) != std::ptrdiff_t(pixels.size());
    }
    // The writer loops until it sees this flag, so it must be set before join. Nothing between
    // starting the thread and joining it may return early, as an ASSERT would: destroying a
    // joinable std::thread terminates the program.
    stop = true;
    writer.join();
    // Without a minimum number of frames, zero mixed ones would prove nothing.
    EXPECT_GT(frames, 20);
    EXPECT_EQ(mixed, 0) << "of " << frames << " frames shown";
}

TEST(StationClock, TwoDigitFieldsAndPlainYear) {
    EXPECT_EQ(FormatClockText(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1))),
              "Date/Time: 2024-03-07 09:05:01");
    EXPECT_EQ(FormatClockText(QDateTime(QDate(812, 12, 31), QTime(23, 59, 10))),
              "Date/Time: 812-12-31 23:59:10");
    // The strip's clock: the label goes, the time's own colons stay.
    EXPECT_EQ(ClockDigits(FormatClockText(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1)))),
              "2024-03-07 09:05:01");
    EXPECT_EQ(ClockDigits("2024-03-07 09:05:01"), "2024-03-07 09:05:01");
}

TEST_F(StationTest, ClockTimerWritesTheClockPane) {
    Start();
    m_frame->MainView()->OnTimer(CTorvaneView::kTimerClock);
    EXPECT_TRUE(m_frame->PaneText(ID_PANE_CLOCK).startsWith("Date/Time: 20"));
    EXPECT_TRUE(m_frame->MainView()->Timers()->IsArmed(CTorvaneView::kTimerClock));
}

TEST_F(StationTest, ToolbarMaskColourIsTransparent) {
    QImage strip(96, 48, QImage::Format_RGB888);
    strip.fill(QColor(255, 0, 255));
    strip.setPixelColor(10, 10, QColor(0, 0, 200));
    // Column 60 is column 60 - 48 = 12 of the second image, which is read back below at (12, 47).
    strip.setPixelColor(60, 47, QColor(255, 0, 255));
    ASSERT_TRUE(strip.save(QString::fromStdString(m_app / "strip.bmp")));
    std::vector<QImage> images =
        CImageToolBar::CutStrip(QString::fromStdString(m_app / "strip.bmp"), 48);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(qAlpha(images[0].pixel(0, 0)), 0);
    EXPECT_EQ(images[0].pixelColor(10, 10), QColor(0, 0, 200));
    EXPECT_EQ(qAlpha(images[1].pixel(12, 47)), 0);
    EXPECT_TRUE(CImageToolBar::CutStrip(QString::fromStdString(m_app / "missing.bmp"), 48).empty());
}

TEST_F(StationTest, SkinThatIsNotAStyleSheetIsRefusedSayingWhy) {
    // "} {" has as many opening as closing braces, so counting them is not enough. The explicit
    // length 4 keeps the null byte, without which the text would be the valid "Q{}". The last case
    // is sound apart from its size, 1 MiB plus 4 bytes.
    const struct {
        std::string content;
        ESkinProblem problem;
    } cases[] = {{"QWidget { color: red; }", ESkinProblem::kNone},
                 {"", ESkinProblem::kNotText},
                 {"QWidget { color: red; ", ESkinProblem::kNotStyleSheet},
                 {"} {", ESkinProblem::kNotStyleSheet},
                 {"no rules here", ESkinProblem::kNotStyleSheet},
                 {std::string("Q{}\0", 4), ESkinProblem::kNotText},
                 {"\xff\xfe{}", ESkinProblem::kNotText},
                 {std::string((1 << 20) + 1, ' ') + "Q{}", ESkinProblem::kTooLarge}};
    for (const auto& c : cases) {
        WriteFileText(m_app / "skin.sdt", c.content);
        // Starts at a value none of the cases expects, so the comparison below also proves that
        // LoadSkin sets the problem on success.
        ESkinProblem problem = ESkinProblem::kMissing;
        EXPECT_EQ(LoadSkin(m_app / "skin.sdt", &problem).has_value(),
                  c.problem == ESkinProblem::kNone)
            << c.content.substr(0, 40);
        EXPECT_EQ(problem, c.problem) << c.content.substr(0, 40);
    }
    ESkinProblem problem = ESkinProblem::kNone;
    EXPECT_FALSE(LoadSkin(m_app / "none.sdt", &problem).has_value());
    EXPECT_EQ(problem, ESkinProblem::kMissing);
    if (geteuid() != 0) { // root reads anything
        WriteFileText(m_app / "locked.sdt", "Q{}");
        std::filesystem::permissions(m_app / "locked.sdt", std::filesystem::perms::none);
        EXPECT_FALSE(LoadSkin(m_app / "locked.sdt", &problem).has_value());
        EXPECT_EQ(problem, ESkinProblem::kUnreadable);
    }
}

TEST_F(StationTest, MissingSkinClosesTheStation) {
    std::filesystem::remove(m_app / "eSkin.sdt");
    m_doc = std::make_unique<CTorvaneDoc>();
    m_frame = std::make_unique<CMainFrame>(m_doc.get());
    ASSERT_TRUE(m_frame->Create());
    // The message box is modal; read and answer it as soon as it shows.
    QString said;
    // This has to be queued before InitialUpdate, which does not return while the box is open. The
    // box's own event loop then runs the lambda.
    QTimer::singleShot(0, [&said] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            said = box->text();
            box->close();
        }
    });
    EXPECT_FALSE(m_frame->InitialUpdate());
    EXPECT_TRUE(m_frame->IsClosing());
    // The station's text, then the file, what is wrong and what follows.
    EXPECT_EQ(said,
              QString::fromUtf8("Please check the skin file.\neSkin.sdt: not found — the station does "
                                "not start"));
}

TEST_F(StationTest, NoticeFlashesCentredAtTheTop) {
    Start();
    m_frame->MainView()->DeferredStartUp();
    CNoticeDlg* notice = m_doc->Targets().m_pNoticeDlg;
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isVisible());
    notice->SetText("Lock Target");
    notice->ShowNotice();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->pos(), QPoint(1024 / 2 - notice->width() / 2, 10));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !notice->isVisible(); }));
}

TEST_F(StationTest, FlipApplyStoresOnlyTheActiveCamera) {
    Start();
    m_doc->SetActiveView(m_frame->m_pView3);
    m_doc->OnCommand(ID_FLIP_SET);
    // Stops the test before the pointer is dereferenced in the next line.
    ASSERT_NE(m_frame->m_pView3->findChild<CFlipDlg*>(), nullptr);
    CFlipDlg& dialog = *m_frame->m_pView3->findChild<CFlipDlg*>();
    EXPECT_EQ(dialog.windowTitle(), "Flip Set -- Down Side");
    EXPECT_FALSE(dialog.m_pVertical->isChecked());
    dialog.m_pVertical->setChecked(true);
    dialog.OnApply();
    const std::string setup = m_app / "Data/setup.ini";
    // View 3 has index 2, both in the file's keys and in the settings array. The other two keys
    // show that neither another camera nor the other direction was switched on with it.
    EXPECT_EQ(ReadProfileString(setup, "BmpSet", "IsVrtFlip_2", ""), "TRUE");
    EXPECT_EQ(ReadProfileString(setup, "BmpSet", "IsVrtFlip_1", ""), "FALSE");
    EXPECT_EQ(ReadProfileString(setup, "BmpSet", "IsHrnFlip_2", ""), "FALSE");
    EXPECT_TRUE(m_doc->Settings().m_bIsVrtFlip[2]);
}

} // namespace
