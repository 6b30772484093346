// An operator at the real station under Xvfb: logs in through the dialog with the password the
// maintenance tool stored, opens the camera settings window from the camera menu, changes a
// value and confirms it; the value lands in the product's "BMP.ini". The status strip names the
// operator once logged in. With Data/ and Prod/ read-only, each save says it failed on
// screen and in the log, and the windows stay open.
#include "EndToEndFixture.h"

#include <sys/mount.h>

namespace {

using namespace e2e;

class OperatorEndToEnd : public StationEndToEnd {
protected:
    void TearDown() override {
        StationEndToEnd::TearDown();
        for (const std::string& folder : m_mounted)
            umount2(folder.c_str(), MNT_DETACH);
    }
    void Shoot(const std::string& name) { SaveShot(GrabScreen(), name); }

    // The width in pixels of the strip's first text (the operator's part): from its first
    // light column to the first gap wider than a word space.
    static int FirstStripTextWidth(const QImage& screen) {
        const int top = screen.height() - 22;
        int start = -1;
        int last = -1;
        for (int x = 0; x < screen.width() / 2; ++x) {
            bool light = false;
            for (int y = top; y < screen.height() && !light; ++y)
                light = qGray(screen.pixel(x, y)) > 150;
            if (light) {
                if (start < 0)
                    start = x;
                last = x;
            } else if (start >= 0 && x - last > 8) {
                break;
            }
        }
        return start < 0 ? 0 : last - start + 1;
    }

    // Makes the folders of the application folder that saves write (Data/, Prod/) read-only
    // for everyone, root included: a read-only bind mount over each, in the mount namespace the
    // test runs in (/work/ns-run gives each run its own). The rest stays writable for the
    // test's own files. False when this process may not mount.
    bool MakeSavedFoldersReadOnly() {
        for (const char* name : {"Data", "Prod"}) {
            const std::string folder = m_app / name;
            std::filesystem::create_directories(folder);
            if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0)
                return false;
            m_mounted.push_back(folder);
            if (mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                      nullptr) != 0)
                return false;
        }
        return true;
    }

    // Gives the keyboard to the window titled `title` (no window manager does it here) and
    // presses `key` there.
    void PressIn(const std::string& title, const std::string& key) {
        ASSERT_EQ(RunX({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$",
                        "windowfocus", "--sync"}),
                  0);
        ASSERT_EQ(RunX({"xdotool", "key", key}), 0);
    }

    // The station's standard error (its log lines) holds `text` within 5 s.
    bool StationSaid(const std::string& text) {
        return WaitFor(
            [&] { return ReadFileText(m_app / "station.log").find(text) != std::string::npos; },
            5000);
    }
    std::size_t CountSaid(const std::string& text) {
        const std::string log = ReadFileText(m_app / "station.log");
        std::size_t count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    std::vector<std::string> m_mounted;
};

TEST_F(OperatorEndToEnd, StatusStripNamesTheOperatorAfterLogin) {
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    usleep(700 * 1000);
    const int before = FirstStripTextWidth(GrabScreen()); // "No operator logged in"
    ASSERT_GT(before, 60);
    ASSERT_NO_FATAL_FAILURE(LogIn());
    // "Operator: admin": about 15 characters where there were 21.
    int after = before;
    for (int attempt = 0; attempt < 10 && after == before; ++attempt) {
        usleep(300 * 1000);
        after = FirstStripTextWidth(GrabScreen());
    }
    Shoot("strip-logged-in.png");
    EXPECT_LT(after, before * 0.85) << before << " -> " << after;
    EXPECT_GT(after, before * 0.55) << before << " -> " << after;
}

// Camera settings "Apply" and "OK", the teach sheet's "OK" and the opacity's "Save", each on a
// read-only application folder: a message box over the window, a line in the log, and the
// window (but the opacity's, which closes as it always did) stays open.
TEST_F(OperatorEndToEnd, EverySaveOnAReadOnlyFolderSaysItFailed) {
    if (geteuid() != 0)
        GTEST_SKIP() << "a read-only bind mount needs root (run through /work/ns-run)";
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    usleep(700 * 1000);
    ASSERT_NO_FATAL_FAILURE(LogIn());
    if (!MakeSavedFoldersReadOnly())
        GTEST_SKIP() << "cannot mount here: " << std::strerror(errno);

    // Camera settings: "Apply" (14 tabs from camera 1's slider), then "OK" (12).
    const char* saveFailed = "could not save the camera settings to";
    for (int tabs : {14, 12}) {
        SCOPED_TRACE(tabs);
        ChooseFromSetup(2);
        ASSERT_TRUE(WaitForWindows(2)) << "the camera settings window did not open";
        const std::size_t said = CountSaid(saveFailed);
        std::vector<std::string> keys = {"xdotool", "key", "--delay", "60", "End"};
        keys.insert(keys.end(), tabs, "Tab");
        keys.push_back("space");
        ASSERT_EQ(RunX(keys), 0);
        ASSERT_TRUE(WaitForWindows(3)) << "no message over the camera settings window";
        EXPECT_TRUE(WaitFor([&] { return CountSaid(saveFailed) == said + 1; }, 5000))
            << ReadFileText(m_app / "station.log");
        Shoot(tabs == 14 ? "read-only-apply.png" : "read-only-ok.png");
        ASSERT_EQ(RunX({"xdotool", "key", "Return"}), 0);
        ASSERT_TRUE(WaitForWindows(2)) << "the camera settings window closed";
        ASSERT_NO_FATAL_FAILURE(PressIn("Camera Settings", "Escape"));
        ASSERT_TRUE(WaitForWindows(1)) << "the camera settings window did not close";
    }

    // The teach sheet's "OK".
    ChooseFromSetup(3);
    ASSERT_TRUE(WaitForWindows(2)) << "the teach sheet did not open";
    QRect sheet;
    ASSERT_TRUE(WaitFor([&] { return (sheet = WindowRect("Teach")).width() > 600; }, 5000));
    usleep(500 * 1000);
    ASSERT_EQ(RunX({"xdotool", "mousemove", std::to_string(sheet.right() - 265),
                    std::to_string(sheet.bottom() - 22), "sleep", "0.2", "click", "1"}),
              0);
    ASSERT_TRUE(WaitForWindows(3)) << "no message over the teach sheet";
    EXPECT_TRUE(StationSaid("teach: could not save")) << ReadFileText(m_app / "station.log");
    Shoot("read-only-teach.png");
    ASSERT_EQ(RunX({"xdotool", "key", "Return"}), 0);
    ASSERT_TRUE(WaitForWindows(2)) << "the teach sheet closed";
    ASSERT_NO_FATAL_FAILURE(PressIn("Teach", "Escape"));
    ASSERT_TRUE(WaitForWindows(1)) << "the teach sheet did not close";

    // The opacity: lock the targets with a double-click in CCD1, then its target's menu.
    ASSERT_EQ(RunX({"xdotool", "mousemove", "250", "380", "click", "--repeat", "2", "1"}), 0);
    ASSERT_TRUE(WaitFor(
        [&] { return std::filesystem::exists(m_runtime.Path() + "/Torvane/CCD1.BMP"); }, 5000));
    usleep(700 * 1000);
    ASSERT_EQ(RunX({"xdotool", "click", "3"}), 0);
    usleep(700 * 1000);
    ASSERT_EQ(RunX({"xdotool", "key", "--delay", "80", "Down", "Return"}), 0);
    ASSERT_TRUE(WaitForWindows(2)) << "the opacity window did not open";
    ASSERT_EQ(RunX({"xdotool", "key", "Return"}), 0); // "Save"
    ASSERT_TRUE(WaitForWindows(3)) << "no message over the opacity window";
    EXPECT_TRUE(StationSaid("could not save the opacity to"))
        << ReadFileText(m_app / "station.log");
    Shoot("read-only-opacity.png");
    ASSERT_EQ(RunX({"xdotool", "key", "Return"}), 0);
    EXPECT_TRUE(WaitForWindows(1));

    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
}

TEST_F(OperatorEndToEnd, OperatorLogsInAndChangesTheCameraSettings) {
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    usleep(700 * 1000);

    ChooseFromSetup(0); // "Log In"
    ASSERT_TRUE(WaitForWindows(2)) << "the login dialog did not open";
    ASSERT_NO_FATAL_FAILURE(TypeLogin());
    Shoot("login.png");
    ASSERT_EQ(RunX({"xdotool", "key", "Return"}), 0);
    ASSERT_TRUE(WaitForWindows(1)) << "the login dialog stayed open";

    ChooseFromSetup(2); // "Camera Setup", after "Log Out" and "Port Setup": logged in now
    ASSERT_TRUE(WaitForWindows(2)) << "the camera settings window did not open";
    // Camera 1's exposure slider has the focus: to its end, then "OK" after the six sliders
    // and their edits.
    std::vector<std::string> keys = {"xdotool", "key", "--delay", "60", "End"};
    keys.insert(keys.end(), 12, "Tab");
    keys.push_back("space");
    Shoot("camera-settings.png");
    ASSERT_EQ(RunX(keys), 0);
    const std::string bmp = m_app / "Prod/616405_001/BMP.ini";
    EXPECT_TRUE(
        WaitFor([&] { return ReadProfileString(bmp, "Cam_0", "Shutter", "") == "10000"; }, 5000))
        << ReadFileText(bmp);

    ASSERT_TRUE(WaitForWindows(1)) << "the camera settings window stayed open";
    ChooseFromSetup(1); // "端口设置"
    EXPECT_TRUE(WaitForWindows(2)) << "the port window did not open";
    Shoot("port-window.png");

    kill(m_station, SIGTERM);
    EXPECT_EQ(WaitExit(m_station, 10000), 0);
    m_station = -1;
}

} // namespace
