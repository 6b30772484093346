// An operator at the real station under Xvfb: logs in through the dialog with the password the
// maintenance tool stored, opens the camera settings window from the camera menu, changes a
// value and confirms it; the value lands in the product's "BMP.ini".
#include "EndToEndFixture.h"

namespace {

using namespace e2e;

class OperatorEndToEnd : public StationEndToEnd {
protected:
    void Shoot(const std::string& name) { SaveShot(GrabScreen(), name); }
};

TEST_F(OperatorEndToEnd, OperatorLogsInAndChangesTheCameraSettings) {
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    usleep(700 * 1000);

    ChooseFromSetup(0); // "系统登录"
    ASSERT_TRUE(WaitForWindows(2)) << "the login dialog did not open";
    // The login opens in the password field (the name is "admin" already).
    ASSERT_EQ(RunX({"xdotool", "type", "--delay", "30", kAdminPassword}), 0);
    Shoot("login.png");
    ASSERT_EQ(RunX({"xdotool", "key", "Return"}), 0);
    ASSERT_TRUE(WaitForWindows(1)) << "the login dialog stayed open";

    ChooseFromSetup(2); // "像机设置", after "登入注销" and "端口设置": logged in now
    ASSERT_TRUE(WaitForWindows(2)) << "the camera settings window did not open";
    // Camera 1's exposure slider has the focus: to its end, then "确定" after the six sliders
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
