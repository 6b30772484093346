// The launcher and both language builds end to end on a private X server: Dorvik starts the
// configured build, the pop-up's language entry brings up the other one, and "Exit" leaves
// nothing running. A station closed by itself leaves the launcher waiting; one that cannot
// start (no skin) or is refused (one runs already) ends its launcher, the failure after one
// message of the launcher's naming the cause.
#include "EndToEndFixture.h"

#include <functional>

namespace {

using namespace e2e;

class LauncherEndToEnd : public StationEndToEnd {
protected:
    void SetUp() override {
        StationEndToEnd::SetUp();
        for (const char* file : {"Torvane_C.exe", "Dorvik"})
            std::filesystem::copy_file(std::string(TORVANE_STATION_DIR) + "/" + file, m_app / file);
    }
    void TearDown() override {
        for (pid_t pid : Running({"Dorvik", "Torvane_C.exe", "Torvane_E.exe"}))
            kill(pid, SIGKILL);
        if (m_launcher > 0)
            waitpid(m_launcher, nullptr, 0);
        StationEndToEnd::TearDown();
    }

    // Processes started from our application folder under one of these names.
    std::vector<pid_t> Running(const std::vector<std::string>& names) const {
        std::vector<pid_t> found;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code ec;
            const std::string exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
            for (const std::string& wanted : names) {
                if (!ec && exe == m_app / wanted && IsAlive(std::atoi(name.c_str())))
                    found.push_back(std::atoi(name.c_str()));
            }
        }
        return found;
    }

    // The build whose main window answers to the station's title, or "".
    std::string StationBuild() const {
        for (const std::string& endpoint : ListWindowEndpoints(kTitle)) {
            const std::string pid = endpoint.substr(endpoint.rfind('/') + 1);
            std::error_code ec;
            const std::string exe =
                std::filesystem::read_symlink("/proc/" + pid.substr(0, pid.find('-')) + "/exe", ec);
            if (!ec)
                return exe.substr(exe.rfind('/') + 1);
        }
        return {};
    }

    // Opens the camera menu in CCD2 and picks the entry `ups` steps up from its end.
    void ChooseFromTheEnd(int ups) {
        ASSERT_EQ(RunX({"xdotool", "mousemove", "700", "300", "click", "3"}), 0);
        usleep(700 * 1000);
        std::vector<std::string> keys = {"xdotool", "key", "--delay", "80"};
        keys.insert(keys.end(), ups, "Up");
        keys.push_back("Return");
        ASSERT_EQ(RunX(keys), 0);
    }

    // Answers the first window that the process `pid()` names shows within 20 s with Return;
    // false when none shows.
    bool AnswerFirstWindow(const std::function<pid_t()>& pid) {
        if (!WaitFor(
                [&] {
                    const pid_t owner = pid();
                    return owner > 0 && !VisibleWindows(owner).empty();
                },
                20000))
            return false;
        usleep(500 * 1000); // painted and holding the keyboard
        return RunX({"xdotool", "key", "Return"}) == 0;
    }

    pid_t m_launcher = -1;
};

TEST_F(LauncherEndToEnd, LauncherStartsChineseSwitchesToEnglishAndExitLeavesNothing) {
    WriteFileText(
        m_app / "Data/setup.ini",
        "[Capture]\nSource=simulated\n[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice=sim\n"
        "[CurrentProduct]\nExecLanguage=0\n");
    m_launcher = Spawn({m_app / "Dorvik"}, m_env, m_app / "launcher.log");
    ASSERT_TRUE(WaitFor([&] { return StationBuild() == "Torvane_C.exe"; }, 20000))
        << ReadFileText(m_app / "launcher.log");
    ASSERT_TRUE(WaitForVisibleStation());
    usleep(700 * 1000);

    ChooseFromTheEnd(2); // "English"
    ASSERT_TRUE(WaitFor([&] { return StationBuild() == "Torvane_E.exe"; }, 20000))
        << ReadFileText(m_app / "launcher.log");
    EXPECT_TRUE(Running({"Torvane_C.exe"}).empty());
    ASSERT_TRUE(WaitForVisibleStation()); // the same window title
    usleep(700 * 1000);

    ChooseFromTheEnd(1); // "Exit"
    EXPECT_EQ(WaitExit(m_launcher, 15000), 0);
    m_launcher = -1;
    EXPECT_TRUE(WaitFor(
        [&] {
            return Running({"Dorvik", "Torvane_C.exe", "Torvane_E.exe"}).empty() &&
                   OurCaptureServices().empty();
        },
        10000))
        << DescribeCaptureServices();
    EXPECT_EQ(ReadProfileString(m_app / "Data/setup.ini", "CurrentProduct", "ExecLanguage", ""),
              "1");
}

// The station closed as its close box closes it: the launcher waits on, hidden, without
// starting anything, until a close message (what "Exit" sends) ends it.
TEST_F(LauncherEndToEnd, ClosedStationLeavesTheLauncherWaitingUntilItIsClosed) {
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\n[RS232COM]\nPortNo=NONE\n[PortAddress]\n"
                  "Device=sim\n[CurrentProduct]\nExecLanguage=0\n");
    m_launcher = Spawn({m_app / "Dorvik"}, m_env, m_app / "launcher.log");
    ASSERT_TRUE(WaitFor([&] { return StationBuild() == "Torvane_C.exe"; }, 20000))
        << ReadFileText(m_app / "launcher.log");
    ASSERT_TRUE(WaitForVisibleStation());
    const std::vector<pid_t> station = Running({"Torvane_C.exe"});
    ASSERT_EQ(station.size(), 1u);
    const std::vector<std::string> endpoints = ListWindowEndpoints(kTitle);
    ASSERT_EQ(endpoints.size(), 1u);
    EXPECT_TRUE(SendWindowMessage(endpoints[0], kWmClose, 0, 0, 10000));
    ASSERT_TRUE(WaitFor([&] { return !IsAlive(station[0]); }, 15000));
    EXPECT_EQ(WaitExit(m_launcher, 2000), -1) << ReadFileText(m_app / "Log/Dorvik.log");
    EXPECT_TRUE(FindWindowByTitle("Dorvik"));
    EXPECT_TRUE(Running({"Torvane_C.exe", "Torvane_E.exe"}).empty());
    EXPECT_NE(ReadFileText(m_app / "Log/Dorvik.log").find("Torvane_C.exe was closed"),
              std::string::npos);
    const std::vector<std::string> launcher = ListWindowEndpoints("Dorvik");
    ASSERT_EQ(launcher.size(), 1u);
    EXPECT_TRUE(SendWindowMessage(launcher[0], kWmClose, 0, 0, 10000));
    EXPECT_EQ(WaitExit(m_launcher, 10000), 0);
    m_launcher = -1;
}

TEST_F(LauncherEndToEnd, StationWithoutSkinEndsTheLauncherAfterOneMessageNamingTheCause) {
    std::filesystem::remove(m_app / "eSkin.sdt");
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\n[RS232COM]\nPortNo=NONE\n[CurrentProduct]\n"
                  "ExecLanguage=1\n");
    m_launcher = Spawn({m_app / "Dorvik"}, m_env, m_app / "launcher.log");
    auto station = [&] {
        const std::vector<pid_t> found = Running({"Torvane_E.exe"});
        return found.empty() ? pid_t(-1) : found.front();
    };
    // The station's own box ("Please check the skin file." and the file), then the launcher's.
    ASSERT_TRUE(AnswerFirstWindow(station)) << ReadFileText(m_app / "launcher.log");
    ASSERT_TRUE(AnswerFirstWindow([&] { return m_launcher; }))
        << ReadFileText(m_app / "launcher.log");
    EXPECT_EQ(WaitExit(m_launcher, 10000), 1);
    m_launcher = -1;
    EXPECT_NE(ReadFileText(m_app / "Log/Dorvik.log")
                  .find("Torvane_E.exe ended with exit status 1. eSkin.sdt: not found — the "
                        "station does not start"),
              std::string::npos)
        << ReadFileText(m_app / "Log/Dorvik.log");
    EXPECT_TRUE(Running({"Dorvik", "Torvane_E.exe"}).empty());
}

TEST_F(LauncherEndToEnd, RefusedSecondStartEndsItsLauncher) {
    std::filesystem::copy_file(std::string(TORVANE_STATION_DIR) + "/Torvane_E.exe",
                               m_app / "Torvane_E.exe",
                               std::filesystem::copy_options::skip_existing);
    WriteFileText(m_app / "Data/setup.ini",
                  "[Capture]\nSource=simulated\n[RS232COM]\nPortNo=NONE\n[CurrentProduct]\n"
                  "ExecLanguage=1\n");
    m_station = StartStation();
    ASSERT_TRUE(WaitForVisibleStation()) << ReadFileText(m_app / "station.log");
    m_launcher = Spawn({m_app / "Dorvik"}, m_env, m_app / "launcher.log");
    auto second = [&] {
        for (pid_t pid : Running({"Torvane_E.exe"}))
            if (pid != m_station)
                return pid;
        return pid_t(-1);
    };
    // "Program is now running,Close and then try again." and its second line.
    ASSERT_TRUE(AnswerFirstWindow(second)) << ReadFileText(m_app / "launcher.log");
    EXPECT_EQ(WaitExit(m_launcher, 10000), 0) << ReadFileText(m_app / "Log/Dorvik.log");
    m_launcher = -1;
    EXPECT_NE(
        ReadFileText(m_app / "Log/Dorvik.log")
            .find("Torvane_E.exe was refused (a station runs already); the launcher ends too"),
        std::string::npos)
        << ReadFileText(m_app / "Log/Dorvik.log");
    EXPECT_TRUE(IsAlive(m_station)); // the first station runs on
}

} // namespace
