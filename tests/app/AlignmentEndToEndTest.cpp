// Alignment figures with the real programs under Xvfb: the simulated carrier-detect contact
// locks the targets, the next simulated part arrives elsewhere, and CCD1's corner shows how far
// it lies from its target in red (outside the tolerance).
#include "EndToEndFixture.h"

namespace {

using namespace e2e;

TEST_F(StationEndToEnd, LockedTargetsShowTheAlignmentFiguresInCcd1sCorner) {
    const std::string carrier = m_app / "carrier";
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\n[RS232COM]\nDevice=sim:" + carrier + "\n");
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    usleep(1000 * 1000);
    WriteFileText(carrier, "");
    // The next simulated part arrives within 4 s at another place; the figures follow.
    // Red figures: the part lies outside the tolerance of its target.
    auto coloured = [&](const QImage& screen) {
        int count = 0;
        for (int py = 600; py < screen.height(); ++py) {
            for (int px = 0; px < 320; ++px) {
                const QColor c = screen.pixelColor(px, py);
                count += c.red() > 170 && c.green() < 90 && c.blue() < 90;
            }
        }
        return count;
    };
    QImage screen;
    bool seen = false;
    for (int attempt = 0; attempt < 40 && !seen; ++attempt) {
        usleep(300 * 1000);
        screen = GrabScreen();
        seen = coloured(screen) > 20;
    }
    SaveShot(screen, "alignment-figures.png");
    EXPECT_TRUE(seen) << "no figures in CCD1's corner";
    std::filesystem::remove(carrier);
    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
}

} // namespace
