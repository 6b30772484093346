// Camera health with the real programs on a private X server: the station starts a killed
// capture service again, and marks the view of a camera that has stopped delivering.
// CaptureStatus.h before any Qt header: its member `slots` is also the name of a Qt macro.
#include "CaptureStatus.h"

#include "EndToEndFixture.h"

namespace {

using namespace e2e;

// "左右" at zoom 1: CCD1's picture fills x 0..511 and CCD2's x 513..1023, both 144 pixels
// down; a mark is the red band over the top 40 rows of the picture.
constexpr int kPictureTop = 144;
constexpr int kView2Left = 513;

// Of the pixels sampled along the band's top rows of one view, how many have the mark's red.
int MarkedPixels(const QImage& screen, int left) {
    int red = 0;
    for (int x = left + 4; x < left + 508; x += 12)
        red += (screen.pixel(x, kPictureTop + 3) & 0xFFFFFFu) == (qRgb(200, 0, 0) & 0xFFFFFFu);
    return red;
}
constexpr int kSampled = 42;

class HealthEndToEnd : public StationEndToEnd {
protected:
    // Both slots of the service's status section live with frames moving.
    bool BothSlotsLive() {
        CCaptureStatusReader reader;
        if (!reader.Map() || !reader.IsServiceAlive())
            return false;
        const SCaptureStatus* status = reader.Get();
        std::uint64_t before[2] = {PublishedFrames(*status, 0), PublishedFrames(*status, 1)};
        usleep(200 * 1000);
        for (int slot = 0; slot < 2; ++slot) {
            if (status->slots[slot].nState.load() !=
                    static_cast<std::uint32_t>(ECaptureState::kLive) ||
                PublishedFrames(*status, slot) == before[slot])
                return false;
        }
        return true;
    }
    // Waits until the screen shows the marks as expected; the last screen.
    QImage WaitForMarks(bool view1, bool view2, int ms) {
        QImage screen;
        WaitFor(
            [&] {
                screen = GrabScreen();
                return screen.size() == QSize(1024, 768) &&
                       (MarkedPixels(screen, 0) == kSampled) == view1 &&
                       (MarkedPixels(screen, kView2Left) == kSampled) == view2 &&
                       (view1 || MarkedPixels(screen, 0) == 0) &&
                       (view2 || MarkedPixels(screen, kView2Left) == 0);
            },
            ms);
        return screen;
    }
    void Save(const QImage& screen, const char* name) {
        if (const char* folder = getenv("TORVANE_SCREENSHOT_DIR"))
            screen.save(QString(folder) + "/" + name);
    }
};

TEST_F(HealthEndToEnd, KilledCaptureServiceIsStartedAgainOnceAndBothViewsGoLive) {
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    ASSERT_TRUE(WaitFor([&] { return BothSlotsLive(); }, 20000))
        << ReadFileText(m_app / "station.log");
    QImage screen = WaitForMarks(false, false, 10000);
    ASSERT_EQ(MarkedPixels(screen, 0), 0);
    const std::vector<pid_t> services = OurCaptureServices();
    ASSERT_EQ(services.size(), 1u) << DescribeCaptureServices();

    kill(services[0], SIGKILL);
    std::vector<pid_t> now;
    EXPECT_TRUE(WaitFor(
        [&] {
            now = OurCaptureServices();
            return now.size() == 1 && now[0] != services[0];
        },
        3000))
        << DescribeCaptureServices() << "\nstation: " << ReadFileText(m_app / "station.log");
    ASSERT_TRUE(WaitFor([&] { return BothSlotsLive(); }, 10000));
    screen = WaitForMarks(false, false, 10000);
    EXPECT_EQ(MarkedPixels(screen, 0), 0);
    EXPECT_EQ(MarkedPixels(screen, kView2Left), 0);

    // One death, one start: the new service stays the only one.
    usleep(3000 * 1000);
    EXPECT_EQ(OurCaptureServices(), now);
    const std::string log = ReadFileText(m_app / "station.log");
    std::size_t said = 0;
    for (std::size_t at = log.find("starting it again"); at != std::string::npos;
         at = log.find("starting it again", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << log;
    EXPECT_NE(log.find("Torvane_E.exe: capture service ended"), std::string::npos) << log;
}

TEST_F(HealthEndToEnd, StalledCameraTwoIsMarkedOnScreenWhileCameraOneStaysLive) {
    const std::string stall = m_app / "stall";
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\nSimulatedStall=" + stall +
                      "\n[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice=sim\n");
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    ASSERT_TRUE(WaitFor([&] { return BothSlotsLive(); }, 20000));
    WaitForMarks(false, false, 10000);

    WriteFileText(stall, "2");
    QImage screen = WaitForMarks(false, true, 10000);
    Save(screen, "health-camera2-stalled.png");
    EXPECT_EQ(MarkedPixels(screen, kView2Left), kSampled);
    EXPECT_EQ(MarkedPixels(screen, 0), 0);
    // Camera 1 still delivers.
    CCaptureStatusReader reader;
    ASSERT_TRUE(reader.Map());
    const std::uint64_t frames = PublishedFrames(*reader.Get(), 0);
    EXPECT_TRUE(WaitFor([&] { return PublishedFrames(*reader.Get(), 0) > frames + 5; }, 5000));

    WriteFileText(stall, "");
    screen = WaitForMarks(false, false, 10000);
    EXPECT_EQ(MarkedPixels(screen, kView2Left), 0);
    EXPECT_EQ(MarkedPixels(screen, 0), 0);
}

} // namespace
