/*
 * Follows frames from simulated cards through the grablet's buffers to the canvases inside the
 * windows, for single shots, continuous capture and a directly shown picture. Capture threads hand
 * their frames to the GUI thread as queued calls, so a test pumps the event loop while waiting,
 * then stops capture and drains the queue before it compares counts. The final test drives the
 * simulated kit without the grablet and collects its callbacks in a global list guarded by a
 * mutex.
 */
#include "GrabletCanvas.h"
#include "GrabletFixture.h"

#include <QApplication>
#include <QWidget>
#include <cstring>

namespace {

// Qt allows one QApplication per process and keeps referring to argc and argv, so all of them are
// static and the application is never deleted. Later calls return the same object.
QApplication* EnsureApplication() {
    static int argc = 1;
    static char name[] = "grabber_frames_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// Runs the event loop until `done` holds (frames from capture threads arrive as queued calls).
template <class F> bool PumpUntil(F done) {
    // At least 5 ms of sleep in each of 2000 rounds gives a limit of 10 seconds or more; the check
    // after the loop still counts what the last round delivered.
    for (int i = 0; i < 2000; ++i) {
        if (done())
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Delivers every frame already handed to the GUI thread.
void Drain() {
    // Several passes, because handling one event can post another. Call it once capture has
    // stopped, or new frames may keep arriving.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents(QEventLoop::AllEvents);
}

const CGrabletCanvas* CanvasOf(const QWidget& window) {
    return window.findChild<CGrabletCanvas*>("GrabletCanvas", Qt::FindDirectChildrenOnly);
}

// A window without a canvas counts as zero frames, so a test can ask about a window that was never
// drawn into.
int FramesIn(const QWidget& window) {
    const CGrabletCanvas* canvas = CanvasOf(window);
    return canvas ? canvas->FrameCount() : 0;
}

// The simulated cards paint their top rows white and the rest on their own background.
const QColor kCard1Background(20, 60, 110);
// Differs from the first card's background, which lets a test tell from the pixels which card a
// frame came from.
const QColor kCard2Background(40, 100, 30);

// One matching pixel is enough, so anything else drawn across the row does no harm.
bool RowHas(const QImage& image, int y, const QColor& colour) {
    for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) == colour)
            return true;
    }
    return false;
}

class GrabletFrames : public GrabletFixture {
protected:
    // Members are constructed in the order declared, and a QWidget cannot be created without a
    // QApplication; moving this below the windows would abort the tests.
    QApplication* m_pApp = EnsureApplication(); // before the windows
    QWidget m_window0;
    QWidget m_window1;
};

TEST_F(GrabletFrames, ShotOneConvertsToBottomUpRowsAndDrawsOnlyTheShownCard) {
    CRecordingKit& kit = UseKit(2, 1024);
    CCountingGrablet grablet;
    ASSERT_EQ(grablet.InitCard(64, 48, 2, 0, 0, 0), 1);
    QWidget* windows[2] = {&m_window0, &m_window1};
    grablet.SetWindow(windows, 2);
    // Cards are counted from 0 here, so this turns off the second one. Its buffer is still filled,
    // as the loop over both cards checks.
    grablet.EnableShowImage(1, false);
    grablet.ShotOne();
    EXPECT_EQ(grablet.m_nFrames, 1);

    // The card memory holds rows top first; the frame buffer the same rows bottom-up.
    const int row = 64 * 3;
    for (int n = 0; n < 2; ++n) {
        const CardRecord& card = grablet.m_pCards[n];
        std::uintptr_t lock = 0;
        const unsigned char* memory = nullptr;
        ASSERT_EQ(kit.StaticMemLock(card.nMemOffset, row * 48, &lock, &memory), 0);
        // Row y of card memory must equal buffer row 47 - y: the top row lands at byte 47 * 192 =
        // 9024.
        for (int y = 0; y < 48; ++y)
            ASSERT_EQ(std::memcmp(card.pBuffer + (47 - y) * row, memory + y * row, row), 0)
                << "card " << n << " row " << y;
        kit.StaticMemUnlock(lock);
        EXPECT_EQ(card.pBuffer[47 * row], 255) << n; // the white top band lies last
    }
    // The second card starts two frames in: 2 * 192 * 48 = 18432 bytes.
    EXPECT_EQ(grablet.m_pCards[1].nMemOffset, 2 * row * 48);

    ASSERT_NE(CanvasOf(m_window0), nullptr);
    const QImage& shown = CanvasOf(m_window0)->Frame();
    EXPECT_EQ(shown.size(), QSize(64, 48));
    EXPECT_EQ(CanvasOf(m_window0)->pos(), QPoint(0, 0));
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::white)); // drawn top row first
    EXPECT_TRUE(RowHas(shown, 12, kCard1Background));
    EXPECT_EQ(FramesIn(m_window1), 0);
}

TEST_F(GrabletFrames, ContinuousCaptureDrawsEachCardIntoItsWindowOnlyWhileItsShowFlagIsSet) {
    UseKit(2, 1024);
    CCountingGrablet grablet;
    ASSERT_EQ(grablet.InitCard(64, 48, 2, 0, 0, 0), 1);
    QWidget* windows[2] = {&m_window0, &m_window1};
    grablet.SetWindow(windows, 2);
    grablet.EnableShowImage(1, false);

    grablet.SnapEx(1);
    ASSERT_TRUE(PumpUntil([&] { return FramesIn(m_window0) >= 3; }));
    grablet.SnapExPause(1); // capture threads have ended
    Drain();
    EXPECT_EQ(FramesIn(m_window1), 0);
    EXPECT_GE(grablet.m_nFrames, 3);
    EXPECT_TRUE(RowHas(CanvasOf(m_window0)->Frame(), 12, kCard1Background));

    grablet.EnableShowImage(0, false);
    grablet.EnableShowImage(1, true);
    // Read while capture is paused and the queue is empty, so any later increase would come from a
    // frame drawn despite the cleared flag.
    const int shownBefore = FramesIn(m_window0);
    grablet.SnapExPause(0);
    ASSERT_TRUE(PumpUntil([&] { return FramesIn(m_window1) >= 3; }));
    grablet.SnapEx(0);
    Drain();
    EXPECT_EQ(FramesIn(m_window0), shownBefore);
    EXPECT_TRUE(RowHas(CanvasOf(m_window1)->Frame(), 12, kCard2Background));
    EXPECT_EQ(CanvasOf(m_window1)->Frame().pixelColor(0, 0), QColor(Qt::white));
}

TEST_F(GrabletFrames, ShowImageOfAWidthWithoutWholeWordsReadsPackedRows) {
    UseKit(1, 64);
    CCountingGrablet grablet;
    BitmapInfo info{};
    info.bmiHeader = BitmapInfoHeader{40, 63, 4, 1, 24, 0, 0, 0, 0, 0, 0};
    // 4 rows of 189 bytes make 756. Reading rows as if padded to 192 bytes would run past the end
    // and shear the picture.
    std::vector<std::uint8_t> pixels(63 * 4 * 3); // exactly the packed rows
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 63; ++x) {
            std::uint8_t* bgr = pixels.data() + row * 63 * 3 + x * 3;
            bgr[0] = static_cast<std::uint8_t>(x);
            bgr[1] = static_cast<std::uint8_t>(row * 60);
            bgr[2] = 7;
        }
    grablet.ShowImage(&m_window0, pixels.data(), &info);
    ASSERT_NE(CanvasOf(m_window0), nullptr);
    const QImage& shown = CanvasOf(m_window0)->Frame();
    ASSERT_EQ(shown.size(), QSize(63, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 63; x += 13)
            EXPECT_EQ(shown.pixelColor(x, y), QColor(7, (3 - y) * 60, x)) << x << "," << y;
}

std::mutex g_infoMutex;
std::vector<GrabSnapInfo> g_infos;

// Copies the structure under the lock, because the kit calls back while the test thread polls the
// list.
int RecordInfo(GrabSnapInfo* info) {
    std::lock_guard<std::mutex> lock(g_infoMutex);
    g_infos.push_back(*info);
    return 1;
}

TEST(SimGrabKit, CallsBackWithTheFrameIndexTakingTurnsAndTheContextGiven) {
    CSimGrabKit kit(1, 64);
    int handle = 0;
    ASSERT_EQ(kit.BeginCard(1, &handle), 0);
    ASSERT_EQ(kit.SetOutputWindow(handle, 0, 0, 32, 16), 0);
    int context = 0;
    ASSERT_EQ(kit.OpenSnapEx(handle, &RecordInfo, &context), 0);
    // Memory ends at 64 * 4096 = 262144 and a frame takes 1536 bytes, so the first frame would end
    // exactly there and the second would lie wholly outside.
    EXPECT_NE(kit.StartSnapEx(handle, 64 * 4096 - 32 * 16 * 3, 1, 2), 0); // second frame outside
    ASSERT_EQ(kit.StartSnapEx(handle, 4096, 1, 2), 0);
    ASSERT_TRUE(WaitFor([] {
        std::lock_guard<std::mutex> lock(g_infoMutex);
        return g_infos.size() >= 4;
    }));
    ASSERT_EQ(kit.CloseSnapEx(handle), 0);
    // Locked only after closing: RecordInfo needs the same mutex, and a callback still running
    // would wait for it.
    std::lock_guard<std::mutex> lock(g_infoMutex);
    for (std::size_t i = 0; i < g_infos.size(); ++i) {
        EXPECT_EQ(g_infos[i].nFrameIndex, static_cast<int>(i % 2)) << i;
        EXPECT_EQ(g_infos[i].pContext, &context) << i;
        EXPECT_EQ(g_infos[i].nCard, 1);
    }
}

} // namespace
