// Starts the real station and capture service from a temporary application folder on a private
// X server (Xvfb) and checks what an operator would see and what stays behind.
#include "EndToEndFixture.h"

namespace {

using namespace e2e;

TEST_F(StationEndToEnd, RunsOneCaptureServiceShowsItsFramesAndClosesCleanly) {
    // A stray service, as after a station that was killed.
    pid_t stray = Spawn({m_app / "Lensway.exe"}, m_env, m_app / "stray.log");
    ASSERT_TRUE(WaitFor([&] { return OurCaptureServices().size() == 1; }, 5000));

    m_station = StartStation();
    ASSERT_TRUE(WaitFor([] { return FindWindowByTitle(kTitle); }, 20000))
        << ReadFileText(m_app / "station.log");
    EXPECT_EQ(WaitExit(stray, 5000), 128 + SIGKILL);
    ASSERT_TRUE(WaitFor([&] { return OurCaptureServices().size() == 1; }, 10000))
        << "capture services named alike: " << DescribeCaptureServices()
        << "\nstation: " << ReadFileText(m_app / "station.log");
    const pid_t service = OurCaptureServices().at(0);
    EXPECT_NE(service, stray);

    // Freeze the service, let the station take the last frames, and compare the screen.
    ASSERT_TRUE(WaitFor(
        [] { return GetFrameSlot(1)[FramePixelOffset(0, 320, 240, kFrameRed)] != 0; }, 10000));
    usleep(1500 * 1000); // full-screen placement and layout happen 100 ms after start
    kill(service, SIGSTOP);
    // "左右" at zoom 1: CCD1 fills x 0..511 and CCD2 x 513..1023, both kLeftRightImageTop
    // pixels down.
    auto mismatches = [](const QImage& screen) {
        int differing = 0;
        for (int y = 200; y < 480; y += 37) {
            for (int x = 5; x < 505; x += 41) {
                const unsigned char* p0 = GetFrameSlot(0) + FramePixelOffset(0, x, y);
                const unsigned char* p1 = GetFrameSlot(1) + FramePixelOffset(0, x, y);
                differing += (screen.pixel(x, kLeftRightImageTop + y) & 0xFFFFFFu) !=
                             (qRgb(p0[2], p0[1], p0[0]) & 0xFFFFFFu);
                differing += (screen.pixel(513 + x, kLeftRightImageTop + y) & 0xFFFFFFu) !=
                             (qRgb(p1[2], p1[1], p1[0]) & 0xFFFFFFu);
            }
        }
        return differing;
    };
    // The station shows the frozen frames after its next frame tick and repaint; a loaded
    // machine may take a while for both.
    int differing = -1;
    for (int attempt = 0; attempt < 10 && differing != 0; ++attempt) {
        usleep(300 * 1000);
        const QImage screen = GrabScreen();
        ASSERT_EQ(screen.size(), QSize(1024, 768));
        differing = mismatches(screen);
    }
    kill(service, SIGCONT);
    EXPECT_EQ(differing, 0);

    // A second start says so and ends at once; the first one and its service stay.
    std::vector<std::string> headless = m_env;
    headless.back() = "QT_QPA_PLATFORM=offscreen";
    pid_t second = Spawn({m_app / "Torvane_E.exe"}, headless, m_app / "second.log");
    EXPECT_EQ(WaitExit(second, 10000), 0);
    EXPECT_NE(
        ReadFileText(m_app / "second.log").find("Program is now running,Close and then try again."),
        std::string::npos);
    EXPECT_TRUE(IsAlive(m_station));
    EXPECT_EQ(OurCaptureServices(), std::vector<pid_t>{service});

    // The launcher's way of closing the station.
    const std::vector<std::string> endpoints = ListWindowEndpoints(kTitle);
    ASSERT_EQ(endpoints.size(), 1u);
    EXPECT_TRUE(SendWindowMessage(endpoints[0], kWmClose, 0, 0, 10000));
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
    EXPECT_TRUE(WaitFor([&] { return OurCaptureServices().empty(); }, 5000));
    const std::string setup = m_app / "Data/setup.ini";
    EXPECT_EQ(ReadProfileString(setup, "Magnify", "View1", "<none>"), "1");
    EXPECT_EQ(ReadProfileString(setup, "Magnify", "View2", "<none>"), "1");
    EXPECT_EQ(ReadProfileString(setup, "Magnify", "View3", "<none>"), "1");
    EXPECT_EQ(ReadProfileString(setup, "BMPDisplay", "Mode", "<none>"), "左右");
    EXPECT_FALSE(FindWindowByTitle(kTitle));
}

TEST_F(StationEndToEnd, TerminationSignalIsACloseRequest) {
    m_station = StartStation();
    ASSERT_TRUE(WaitFor([] { return FindWindowByTitle(kTitle); }, 20000))
        << ReadFileText(m_app / "station.log");
    ASSERT_TRUE(WaitFor([&] { return OurCaptureServices().size() == 1; }, 5000));
    // The window that becomes visible carries the title.
    EXPECT_TRUE(WaitFor(
        [&] {
            pid_t search =
                Spawn({"xdotool", "search", "--onlyvisible", "--name", "^zizudoreV2\\.00$"},
                      {"DISPLAY=:" + m_display}, m_app / "xdotool.log");
            return WaitExit(search, 10000) == 0;
        },
        10000));
    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
    EXPECT_TRUE(WaitFor([&] { return OurCaptureServices().empty(); }, 5000));
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "BMPDisplay", "Mode", "<none>"), "左右");
}


TEST_F(StationEndToEnd, LayoutCommandsLeaveNoStrayMenu) {
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    usleep(500 * 1000);
    ASSERT_EQ(VisibleWindows(m_station).size(), 1u);
    // Right-click in CCD2, then "Only - Left View" (second entry); then "Up - Down View".
    for (int downs : {2, 4}) {
        ASSERT_EQ(RunX({"xdotool", "mousemove", "700", "300", "click", "3"}), 0);
        ASSERT_TRUE(WaitFor([&] { return VisibleWindows(m_station).size() == 2; }, 5000))
            << "the camera menu did not open";
        std::vector<std::string> keys = {"xdotool", "key", "--delay", "50"};
        keys.insert(keys.end(), downs, "Down");
        keys.push_back("Return");
        ASSERT_EQ(RunX(keys), 0);
        // Only the main window stays: no menu under the cursor after the command.
        usleep(800 * 1000);
        EXPECT_EQ(VisibleWindows(m_station).size(), 1u) << "after " << downs << " steps";
    }
    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "BMPDisplay", "Mode", "<none>"), "上下");
}

// "Fit to Pane" from the camera menu in the left-right layout: CCD2's whole picture at 1:2
// (every second pixel), centred in its 511 x 746 pane, in both builds' order of entries.
TEST_F(StationEndToEnd, FitToPaneShowsCcd2sWholePictureCentredInItsPane) {
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    ASSERT_TRUE(WaitFor([&] { return OurCaptureServices().size() == 1; }, 5000));
    const pid_t service = OurCaptureServices().at(0);
    ASSERT_TRUE(WaitFor(
        [] { return GetFrameSlot(1)[FramePixelOffset(0, 320, 240, kFrameRed)] != 0; }, 10000));
    usleep(500 * 1000);
    // The thirteenth entry: four layouts, "View setup", the two target entries, "Open File",
    // the two video entries, "Zoom In", "Zoom Out", "Fit to Pane".
    ASSERT_EQ(RunX({"xdotool", "mousemove", "700", "300", "click", "3"}), 0);
    ASSERT_TRUE(WaitFor([&] { return VisibleWindows(m_station).size() == 2; }, 5000));
    std::vector<std::string> keys = {"xdotool", "key", "--delay", "50"};
    keys.insert(keys.end(), 13, "Down");
    keys.push_back("Return");
    ASSERT_EQ(RunX(keys), 0);
    usleep(800 * 1000);

    const QPoint corner(513 + (511 - 320) / 2, (746 - 240) / 2);
    kill(service, SIGSTOP);
    int differing = -1;
    QImage screen;
    for (int attempt = 0; attempt < 10 && differing != 0; ++attempt) {
        usleep(300 * 1000);
        screen = GrabScreen();
        differing = 0;
        for (int y = 0; y < 240; y += 7) {
            for (int x = 0; x < 320; x += 9) {
                const unsigned char* p = GetFrameSlot(1) + FramePixelOffset(0, 2 * x, 2 * y);
                differing += (screen.pixel(corner + QPoint(x, y)) & 0xFFFFFFu) !=
                             (qRgb(p[2], p[1], p[0]) & 0xFFFFFFu);
            }
        }
    }
    kill(service, SIGCONT);
    SaveShot(screen, "fit-left-right.png");
    EXPECT_EQ(differing, 0);
    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "Magnify", "View2", "<none>"), "-2");
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "Magnify", "View2Fit", "<none>"), "1");
}

TEST_F(StationEndToEnd, TerminationSignalDuringTheStartEndsStationAndCaptureService) {
    for (int delayMs : {20, 150, 400, 500, 600, 900}) {
        m_station = StartStation();
        usleep(delayMs * 1000);
        kill(m_station, SIGTERM);
        // Before its libraries are loaded the program has nothing to end and dies of the signal;
        // from then on the signal is a close request. Either way no capture service stays.
        const int status = WaitExit(m_station, 10000);
        EXPECT_TRUE(status == 0 || status == 128 + SIGTERM)
            << "signal after " << delayMs << " ms: status " << status;
        m_station = -1;
        EXPECT_TRUE(WaitFor([&] { return OurCaptureServices().empty(); }, 5000))
            << "signal after " << delayMs << " ms left " << DescribeCaptureServices();
    }
}

TEST_F(StationEndToEnd, AFailedStartExitsNonZeroEndsItsServiceAndKeepsTheLayout) {
    std::filesystem::remove(m_app / "eSkin.sdt");
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\n[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice="
                  "sim\n[BMPDisplay]\nMode=上下\n");
    m_station = StartStation();
    // The station says what is wrong in a message box; the operator confirms it.
    std::vector<std::string> windows;
    ASSERT_TRUE(WaitForFirstWindows(windows)) << ReadFileText(m_app / "station.log");
    RunX({"xdotool", "windowfocus", windows.front()});
    RunX({"xdotool", "key", "Return"});
    EXPECT_EQ(WaitExit(m_station, 10000), 1);
    m_station = -1;
    EXPECT_TRUE(WaitFor([&] { return OurCaptureServices().empty(); }, 5000));
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "BMPDisplay", "Mode", "<none>"), "上下");
}


// The start-up's "Cannot connect to the database!" box does not hold a close request: the station ends
// cleanly, and its capture service with it.
TEST_F(StationEndToEnd, TerminationSignalWhileTheStartUpsBoxIsUpEndsTheStation) {
    std::filesystem::remove_all(m_app / "Database");
    m_station = StartStation();
    std::vector<std::string> windows;
    ASSERT_TRUE(WaitForFirstWindows(windows)) << ReadFileText(m_app / "station.log");
    std::string name;
    RunX({"xdotool", "getwindowname", windows.front()}, &name);
    EXPECT_EQ(name.find("zizudoreV2.00"), std::string::npos) << "not the box: " << name;
    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
    EXPECT_TRUE(WaitFor([&] { return OurCaptureServices().empty(); }, 5000))
        << DescribeCaptureServices();
}

} // namespace
