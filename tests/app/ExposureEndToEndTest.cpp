// Exposure that reaches the camera, end to end under Xvfb: an operator logs in, raises CCD1's
// shutter in the camera settings window and confirms; the capture service applies the saved
// value to the simulated camera, CCD1's picture on screen gets brighter, and the window, opened
// again, shows what the camera took.
#include "ControlStatus.h"
#include "EndToEndFixture.h"

#include <cstring>

namespace {

using namespace e2e;

class ExposureEndToEnd : public StationEndToEnd {
protected:
    void Shoot(const QImage& screen, const std::string& name) { SaveShot(screen, name); }
    // Mean grey level of CCD1's picture on screen ("左右" at zoom 1: x 0..511,
    // kLeftRightImageTop pixels down), below the "SIMULATED" banner.
    static double Ccd1Mean(const QImage& screen) {
        double sum = 0;
        int count = 0;
        for (int y = kLeftRightImageTop + 60; y < kLeftRightImageTop + 470; y += 7) {
            for (int x = 10; x < 500; x += 7) {
                const QRgb pixel = screen.pixel(x, y);
                sum += (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3.0;
                ++count;
            }
        }
        return sum / count;
    }
    // The camera settings window's picture: its geometry from xdotool, cut from the screen.
    QImage SettingsWindow(const QImage& screen) {
        std::string output;
        RunX({"xdotool", "search", "--onlyvisible", "--name", "^Camera Settings$",
              "getwindowgeometry", "--shell"},
             &output);
        auto value = [&](const char* key) {
            const std::size_t at = output.find(std::string(key) + "=");
            return at == std::string::npos ? -1
                                           : std::atoi(output.c_str() + at + std::strlen(key) + 1);
        };
        return screen.copy(value("X"), value("Y"), value("WIDTH"), value("HEIGHT"));
    }
    SControlReadBack ReadBack(int slot) {
        SControlReadBack readBack;
        if (m_status.Map())
            ReadControlStatus(*m_status.Get(), slot, readBack);
        return readBack;
    }
    CCaptureStatusReader m_status;
};

TEST_F(ExposureEndToEnd, RaisedShutterBrightensCcd1AndTheWindowShowsWhatTheCameraTook) {
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    ASSERT_TRUE(WaitFor([&] { return ReadBack(0).nExposureActual == 50; }, 20000))
        << ReadFileText(m_app / "station.log");
    usleep(1500 * 1000); // full-screen placement and the first frames on screen
    const double before = Ccd1Mean(GrabScreen());

    ChooseFromSetup(0); // "Log In"
    ASSERT_TRUE(WaitForWindows(2)) << "the login dialog did not open";
    ASSERT_NO_FATAL_FAILURE(TypeLogin());
    ASSERT_EQ(RunX({"xdotool", "key", "Return"}), 0);
    ASSERT_TRUE(WaitForWindows(1)) << "the login dialog stayed open";

    ChooseFromSetup(2); // "Camera Setup"
    ASSERT_TRUE(WaitForWindows(2)) << "the camera settings window did not open";
    usleep(500 * 1000);
    const QImage opened = GrabScreen();
    Shoot(opened, "exposure-before.png");
    const QImage windowBefore = SettingsWindow(opened);
    // Camera 1's exposure slider has the focus: to its end, then "OK".
    std::vector<std::string> keys = {"xdotool", "key", "--delay", "60", "End"};
    keys.insert(keys.end(), 12, "Tab");
    keys.push_back("space");
    ASSERT_EQ(RunX(keys), 0);
    ASSERT_TRUE(WaitForWindows(1)) << "the camera settings window stayed open";

    // The service takes the saved value; the station shows the brighter frames.
    EXPECT_TRUE(WaitFor([&] { return ReadBack(0).nExposureActual == 10000; }, 5000));
    double after = before;
    EXPECT_TRUE(WaitFor(
        [&] {
            after = Ccd1Mean(GrabScreen());
            return after > before * 1.5 + 10;
        },
        10000))
        << "CCD1 mean grey level " << before << " -> " << after;

    // Opened again, the window shows the camera's value beside the slider: the read-back column
    // (right of the edits) differs from before, where the camera had 50.
    ChooseFromSetup(2);
    ASSERT_TRUE(WaitForWindows(2)) << "the camera settings window did not open again";
    usleep(500 * 1000);
    const QImage reopened = GrabScreen();
    Shoot(reopened, "exposure-after.png");
    const QImage windowAfter = SettingsWindow(reopened);
    ASSERT_EQ(windowAfter.size(), windowBefore.size());
    ASSERT_GT(windowAfter.width(), 200);
    const QRect readBackColumn(windowAfter.width() - 160, 0, 150, windowAfter.height() / 3);
    EXPECT_NE(windowAfter.copy(readBackColumn), windowBefore.copy(readBackColumn));

    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
}

} // namespace
