// Camera health with the real programs on a private X server: the station starts a killed
// capture service again, and marks the view of a camera that has stopped delivering.
#include "EndToEndFixture.h"

#include "CaptureStatus.h"

#include <chrono>

namespace {

using namespace e2e;

// "左右" at zoom 1: CCD1's picture fills x 0..511 and CCD2's x 513..1023, both
// kLeftRightImageTop pixels down; a mark is the red band over the top 40 rows of the picture.
// The samples keep clear of the band's text and of the service's red "SIMULATED" label
// (x < 190 of each picture).
constexpr int kBandRow = kLeftRightImageTop + 36;
constexpr int kView2Left = 513;

// Of the pixels sampled along one view's band, how many have the mark's red.
int MarkedPixels(const QImage& screen, int left) {
    int red = 0;
    for (int x = left + 200; x < left + 508; x += 12)
        red += (screen.pixel(x, kBandRow) & 0xFFFFFFu) == (qRgb(200, 0, 0) & 0xFFFFFFu);
    return red;
}
constexpr int kSampled = 26;

class HealthEndToEnd : public StationEndToEnd {
protected:
    // Both slots of the service's status section live with frames moving (looks for 200 ms).
    bool BothSlotsLive() {
        CCaptureStatusReader reader;
        if (!reader.Map() || !reader.IsServiceAlive())
            return false;
        const SCaptureStatus* status = reader.Get();
        std::uint64_t before[2] = {PublishedFrames(*status, 0), PublishedFrames(*status, 1)};
        usleep(200 * 1000);
        for (int slot = 0; slot < 2; ++slot) {
            if (status->slotStatus[slot].nState.load() !=
                    static_cast<std::uint32_t>(ECaptureState::kLive) ||
                PublishedFrames(*status, slot) == before[slot])
                return false;
        }
        return true;
    }
    bool WaitUntilBothLive(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!BothSlotsLive()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            usleep(50 * 1000);
        }
        return true;
    }
    // Waits (grabbing the screen again and again) until it shows the marks as expected, at most
    // `ms`; the last screen.
    QImage WaitForMarks(bool view1, bool view2, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        QImage screen;
        do {
            screen = GrabScreen();
            if (screen.size() == QSize(1024, 768) &&
                MarkedPixels(screen, 0) == (view1 ? kSampled : 0) &&
                MarkedPixels(screen, kView2Left) == (view2 ? kSampled : 0))
                break;
            usleep(100 * 1000);
        } while (std::chrono::steady_clock::now() < deadline);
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
    ASSERT_TRUE(WaitUntilBothLive(20000)) << ReadFileText(m_app / "station.log");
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
    ASSERT_TRUE(WaitUntilBothLive(10000));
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

// A service that is stopped gives no heartbeat: after 5 s the station ends it by its pid and
// starts a new one, as after a death.
TEST_F(HealthEndToEnd, StoppedCaptureServiceIsEndedAndStartedAgain) {
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    ASSERT_TRUE(WaitUntilBothLive(20000)) << ReadFileText(m_app / "station.log");
    const std::vector<pid_t> services = OurCaptureServices();
    ASSERT_EQ(services.size(), 1u) << DescribeCaptureServices();
    const auto stopped = std::chrono::steady_clock::now();
    kill(services[0], SIGSTOP);
    std::vector<pid_t> now;
    EXPECT_TRUE(WaitFor(
        [&] {
            now = OurCaptureServices();
            return now.size() == 1 && now[0] != services[0];
        },
        12000))
        << DescribeCaptureServices() << "\nstation: " << ReadFileText(m_app / "station.log");
    EXPECT_GE(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    ASSERT_TRUE(WaitUntilBothLive(10000));
    const std::string log = ReadFileText(m_app / "station.log");
    EXPECT_NE(log.find("has given no heartbeat"), std::string::npos) << log;
}

TEST_F(HealthEndToEnd, StalledCameraTwoIsMarkedOnScreenWhileCameraOneStaysLive) {
    const std::string stall = m_app / "stall";
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\nSimulatedStall=" + stall +
                      "\n[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice=sim\n");
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    ASSERT_TRUE(WaitUntilBothLive(20000)) << ReadFileText(m_app / "station.log");
    QImage screen = WaitForMarks(false, false, 10000);
    ASSERT_EQ(MarkedPixels(screen, kView2Left), 0);

    const std::vector<pid_t> services = OurCaptureServices();
    WriteFileText(stall, "2");
    screen = WaitForMarks(false, true, 10000);
    Save(screen, "health-camera2-stalled.png");
    EXPECT_EQ(MarkedPixels(screen, kView2Left), kSampled) << ReadFileText(m_app / "station.log");
    EXPECT_EQ(MarkedPixels(screen, 0), 0);
    // Camera 1 still delivers.
    CCaptureStatusReader reader;
    ASSERT_TRUE(reader.Map());
    const std::uint64_t frames = PublishedFrames(*reader.Get(), 0);
    EXPECT_TRUE(WaitFor([&] { return PublishedFrames(*reader.Get(), 0) > frames + 5; }, 5000));

    EXPECT_EQ(OurCaptureServices(), services) << ReadFileText(m_app / "station.log");
    WriteFileText(stall, "");
    screen = WaitForMarks(false, false, 10000);
    EXPECT_EQ(MarkedPixels(screen, kView2Left), 0);
    EXPECT_EQ(MarkedPixels(screen, 0), 0);
}

} // namespace
