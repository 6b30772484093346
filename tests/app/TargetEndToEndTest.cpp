// The alignment road end to end: the machine's carrier-detect contact (a simulated serial line)
// locks the targets of the real station, and the screen shows the target blended over the live
// picture at its opacity; the contact's release clears them.
#include "EndToEndFixture.h"

namespace {

using namespace e2e;

// Screen (x, kImageTop + y) shows image pixel (x, y) of CCD1 in the left-right layout at zoom 1.
constexpr int kImageTop = kLeftRightImageTop;

struct Blend {
    int checked = 0, blended = 0;
};

// Pixels where the locked picture and the live one differ clearly: how many of them show the
// mixture that the opacity asks for (alpha of 255 for the target, the rest for the live one).
Blend CountBlended(const QImage& screen, const QImage& target, int alpha) {
    Blend result;
    for (int y = 200; y < 470; y += 3) {
        for (int x = 5; x < 505; x += 3) {
            const unsigned char* live = GetFrameSlot(0) + FramePixelOffset(0, x, y);
            const QRgb t = target.pixel(x, y);
            const QRgb s = screen.pixel(x, kImageTop + y);
            const int channels[3][3] = {{qRed(t), live[2], qRed(s)},
                                        {qGreen(t), live[1], qGreen(s)},
                                        {qBlue(t), live[0], qBlue(s)}};
            bool differs = false, ok = true;
            for (const auto& c : channels) {
                differs |= std::abs(c[0] - c[1]) > 40;
                ok &= std::abs(c[2] - (c[0] * alpha + c[1] * (255 - alpha)) / 255) <= 3;
            }
            if (differs) {
                ++result.checked;
                result.blended += ok;
            }
        }
    }
    return result;
}

// Sampled pixels where the live picture differs clearly from the locked one.
int CountMoved(const QImage& target) {
    int moved = 0;
    for (int y = 200; y < 470; y += 3) {
        for (int x = 5; x < 505; x += 3) {
            const unsigned char* live = GetFrameSlot(0) + FramePixelOffset(0, x, y);
            const QRgb t = target.pixel(x, y);
            moved += std::abs(qRed(t) - live[2]) + std::abs(qGreen(t) - live[1]) +
                         std::abs(qBlue(t) - live[0]) >
                     120;
        }
    }
    return moved;
}

int CountUnlikeLive(const QImage& screen) {
    int differing = 0;
    for (int y = 200; y < 470; y += 7) {
        for (int x = 5; x < 505; x += 7) {
            const unsigned char* p = GetFrameSlot(0) + FramePixelOffset(0, x, y);
            differing += (screen.pixel(x, kImageTop + y) & 0xFFFFFFu) !=
                         (qRgb(p[2], p[1], p[0]) & 0xFFFFFFu);
        }
    }
    return differing;
}

TEST_F(StationEndToEnd, CarrierDetectLocksABlendedTargetAndItsReleaseClearsIt) {
    const std::string carrier = m_app / "carrier";
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\n[RS232COM]\nDevice=sim:" + carrier + "\n");
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    const pid_t service = WaitForLiveService();
    ASSERT_GT(service, 0) << "no capture service, or no frame of CCD1";
    usleep(500 * 1000);

    // The contact closes: the first picture of the lock appears in the private folder, and
    // target 1 lies over CCD1 within a second.
    const std::string picture = m_runtime.Path() + "/Torvane/CCD1.BMP";
    WriteFileText(carrier, "");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(picture); }, 3000))
        << ReadFileText(m_app / "station.log");
    usleep(300 * 1000); // the picture is complete once the target shows
    const QImage target(QString::fromStdString(picture));
    ASSERT_EQ(target.size(), QSize(640, 480));
    // The next part arrives at another place under the target; then the live picture holds still.
    ASSERT_TRUE(WaitFor([&] { return CountMoved(target) > 500; }, 10000));
    kill(service, SIGSTOP);
    Blend blend;
    QImage screen;
    for (int attempt = 0; attempt < 10; ++attempt) {
        usleep(300 * 1000);
        screen = GrabScreen();
        blend = CountBlended(screen, target, 200);
        if (blend.checked > 100 && blend.blended == blend.checked)
            break;
    }
    if (const char* folder = getenv("TORVANE_SCREENSHOT_DIR"))
        screen.save(QString(folder) + "/target-locked.png");
    EXPECT_GT(blend.checked, 100) << "the part did not move against its target";
    EXPECT_EQ(blend.blended, blend.checked);

    // The contact opens: the target goes and the screen shows the live picture alone.
    std::filesystem::remove(carrier);
    int unlike = -1;
    for (int attempt = 0; attempt < 10 && unlike != 0; ++attempt) {
        usleep(300 * 1000);
        screen = GrabScreen();
        unlike = CountUnlikeLive(screen);
    }
    if (const char* folder = getenv("TORVANE_SCREENSHOT_DIR"))
        screen.save(QString(folder) + "/target-cleared.png");
    EXPECT_EQ(unlike, 0);
    kill(service, SIGCONT);
    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
}

// A double-click on the locked target (it covers CCD1's picture) clears the targets as one on
// the view does; the next double-click locks again and saves a new picture.
TEST_F(StationEndToEnd, DoubleClickOnTheLockedTargetClearsItAndTheNextLocksAgain) {
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    const pid_t service = WaitForLiveService();
    ASSERT_GT(service, 0) << "no capture service, or no frame of CCD1";
    usleep(500 * 1000);
    auto doubleClick = [&] { // in CCD1's picture, on its target once locked
        return RunX({"xdotool", "mousemove", "256", std::to_string(kImageTop + 250), "click",
                     "--repeat", "2", "--delay", "80", "1"});
    };
    const std::string picture = m_runtime.Path() + "/Torvane/CCD1.BMP";

    ASSERT_EQ(doubleClick(), 0);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(picture); }, 3000))
        << ReadFileText(m_app / "station.log");
    usleep(300 * 1000); // the picture is complete once the target shows
    const QImage target(QString::fromStdString(picture));
    ASSERT_EQ(target.size(), QSize(640, 480));
    // The next part arrives elsewhere, so a target still shown would differ from the live one.
    ASSERT_TRUE(WaitFor([&] { return CountMoved(target) > 500; }, 10000));
    std::filesystem::remove(picture);

    ASSERT_EQ(doubleClick(), 0); // on the target
    usleep(1000 * 1000);
    EXPECT_FALSE(std::filesystem::exists(picture)) << "the double-click locked again";
    // With the service frozen, CCD1 shows the live picture alone.
    kill(service, SIGSTOP);
    int unlike = -1;
    for (int attempt = 0; attempt < 10 && unlike != 0; ++attempt) {
        usleep(300 * 1000);
        unlike = CountUnlikeLive(GrabScreen());
    }
    kill(service, SIGCONT);
    EXPECT_EQ(unlike, 0) << "the target is still shown\n" << ReadFileText(m_app / "station.log");

    ASSERT_EQ(doubleClick(), 0);
    EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(picture); }, 3000))
        << "the next double-click did not lock";
    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
}

// In "只显示左侧" a locked target covers the whole pane; its right-click menu still offers the
// layouts: the third entry (after its own two) is "Left - Right View".
TEST_F(StationEndToEnd, LockedTargetOverTheSingleLeftViewOffersTheLayouts) {
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\n[RS232COM]\nPortNo=NONE\n[PortAddress]\n"
                  "Device=sim\n[BMPDisplay]\nMode=单左\n");
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    ASSERT_TRUE(WaitFor(
        [] { return GetFrameSlot(0)[FramePixelOffset(0, 320, 240, kFrameRed)] != 0; }, 10000));
    usleep(500 * 1000);
    const std::string picture = m_runtime.Path() + "/Torvane/CCD1.BMP";
    ASSERT_EQ(RunX({"xdotool", "mousemove", "512", "373", "click", "--repeat", "2", "--delay", "80",
                    "1"}),
              0);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(picture); }, 3000))
        << ReadFileText(m_app / "station.log");
    usleep(800 * 1000);
    ASSERT_EQ(VisibleWindows(m_station).size(), 1u);

    ASSERT_EQ(RunX({"xdotool", "mousemove", "512", "373", "click", "3"}), 0);
    ASSERT_TRUE(WaitFor([&] { return VisibleWindows(m_station).size() == 2; }, 5000))
        << "no menu opened on the target";
    ASSERT_EQ(RunX({"xdotool", "key", "--delay", "80", "Down", "Down", "Down", "Return"}), 0);
    usleep(800 * 1000);
    EXPECT_EQ(VisibleWindows(m_station).size(), 1u);
    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "BMPDisplay", "Mode", "<none>"), "左右");
}

} // namespace
