#pragma once
// The real station and capture service, started from a temporary application folder on a
// private X server (Xvfb), for end-to-end tests of what an operator sees and what stays behind.
#include "FrameSection.h"
#include "ProfileFile.h"
#include "WindowTitle.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <QImage>
#include <QRect>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace e2e {

const char* const kTitle = "zizudoreV2.00";
// "左右" at 1:1: CCD1's image pixel (x, y) lies at screen (x, kLeftRightImageTop + y) and CCD2's
// at (513 + x, kLeftRightImageTop + y): the 480 rows are centred in the 734 rows each view shows
// above its 12-pixel scroll bar (the grid ends at row 746, above the status strip).
constexpr int kLeftRightImageTop = 127;
const char* const kAdminPassword = "e2e pass%word";

// Starts `argv` with extra environment entries; output goes to `logPath`.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                   const std::string& logPath) {
    pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& entry : env)
            putenv(const_cast<char*>(entry.c_str()));
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    return pid;
}

// Waits for a child to end; its exit status, or -1 when it is still running after `ms`.
inline int WaitExit(pid_t pid, int ms) {
    int status = 0;
    for (int waited = 0; waited <= ms; waited += 20) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(20000);
    }
    return -1;
}

class StationEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string station = TORVANE_STATION_DIR;
        for (const char* file :
             {"Torvane_E.exe", "Lensway.exe", "libImlux.so", "libProkill.so", "eSkin.sdt",
              "toolbar_normal.bmp", "toolbar_disabled.bmp", "banner_square.bmp", "banner_wide.bmp",
              "simulated_zh.bmp", "torvane-users"})
            std::filesystem::copy_file(station + "/" + file, m_app / file);
        // The operator "admin", made with the maintenance tool as an installation does.
        const std::string addAdmin = "printf '%s\\n' '" + std::string(kAdminPassword) + "' | '" +
                                     (m_app / "torvane-users") + "' add admin >/dev/null 2>&1";
        ASSERT_EQ(std::system(addAdmin.c_str()), 0);
        WriteFileText(
            m_app / "Data/setup.ini",
            "[Capture]\nSource=simulated\n[RS232COM]\nPortNo=NONE\n[PortAddress]\nDevice=sim\n");
        chmod(m_runtime.Path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        const std::string section = "/torvane-e2e-" + std::to_string(getpid());
        setenv("TORVANE_FRAME_SECTION", section.c_str(), 1);
        // Mapped before anybody else, so that the later mappings' blanking happens first.
        ASSERT_TRUE(MapFrameSection());
        StartXServer();
        m_env = {"XDG_RUNTIME_DIR=" + m_runtime.Path(), "TORVANE_FRAME_SECTION=" + section,
                 "DISPLAY=:" + m_display, "QT_QPA_PLATFORM=xcb"};
    }

    void TearDown() override {
        // The station first: a station still running would start its capture service again
        // (its watchdog) between the kill and its own end, and that service would outlive the
        // test and be the one the next test's station ends instead of that test's stray.
        EndChild(m_station);
        EndOurCaptureServices();
        // Asked to end, the X server removes its socket and lock file.
        if (m_xserver > 0) {
            kill(m_xserver, SIGTERM);
            if (WaitExit(m_xserver, 5000) < 0)
                EndChild(m_xserver);
        }
        UnmapFrameSection();
        UnlinkFrameSection();
    }

    // A private X server on the first free display number from 90 on, ready for connections.
    void StartXServer() {
        for (int number = 90; number < 140 && m_xserver < 0; ++number) {
            const std::string name = std::to_string(number);
            if (std::filesystem::exists("/tmp/.X11-unix/X" + name) ||
                std::filesystem::exists("/tmp/.X" + name + "-lock"))
                continue;
            // -noreset: by default the server resets when its last client leaves, here the
            // readiness probe, and a station connecting during that reset is turned away.
            const pid_t server = Spawn(
                {"Xvfb", ":" + name, "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                {}, m_app / "xvfb.log");
            const bool ready = WaitFor(
                [&] {
                    if (!IsAlive(server))
                        return true; // taken after all: try the next number
                    pid_t probe =
                        Spawn({"xdpyinfo", "-display", ":" + name}, {}, m_app / "xdpyinfo.log");
                    return WaitExit(probe, 10000) == 0;
                },
                15000);
            if (ready && IsAlive(server)) {
                m_xserver = server;
                m_display = name;
            } else {
                EndChild(server);
            }
        }
        ASSERT_GT(m_xserver, 0) << ReadFileText(m_app / "xvfb.log")
                                << ReadFileText(m_app / "xdpyinfo.log");
    }

    pid_t StartStation() { return Spawn({m_app / "Torvane_E.exe"}, m_env, m_app / "station.log"); }

    // Capture services started from our application folder.
    std::vector<pid_t> OurCaptureServices() const {
        std::vector<pid_t> found;
        DIR* proc = opendir("/proc");
        while (dirent* entry = proc ? readdir(proc) : nullptr) {
            pid_t pid = std::atoi(entry->d_name);
            if (pid <= 0 || !IsAlive(pid))
                continue;
            char target[4096] = {};
            std::string link = "/proc/" + std::string(entry->d_name) + "/exe";
            if (readlink(link.c_str(), target, sizeof(target) - 1) > 0 &&
                std::string(target) == m_app / "Lensway.exe")
                found.push_back(pid);
        }
        if (proc)
            closedir(proc);
        return found;
    }

    // Kills our capture services until none has been seen for 200 ms (at most 3 s).
    void EndOurCaptureServices() {
        int quiet = 0;
        for (int round = 0; round < 30 && quiet < 2; ++round) {
            const std::vector<pid_t> services = OurCaptureServices();
            quiet = services.empty() ? quiet + 1 : 0;
            for (pid_t pid : services)
                kill(pid, SIGKILL);
            usleep(100 * 1000);
        }
    }

    // Every process named Lensway.exe on the machine, for failure messages.
    static std::string DescribeCaptureServices() {
        std::string text;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::error_code ec;
            const std::string exe =
                std::filesystem::read_symlink(entry.path() / "exe", ec).string();
            if (exe.find("Lensway") != std::string::npos)
                text +=
                    pid + " " + exe + (IsAlive(std::atoi(pid.c_str())) ? "" : " (ended)") + "; ";
        }
        return text;
    }

    // Runs an X client on the private display to its end; its exit status and output.
    int RunX(const std::vector<std::string>& argv, std::string* output = nullptr) {
        const std::string log = m_app / "xclient.log";
        std::filesystem::remove(log);
        const pid_t client = Spawn(argv, {"DISPLAY=:" + m_display}, log);
        const int status = WaitExit(client, 20000);
        if (status < 0)
            EndChild(client);
        if (output)
            *output = ReadFileText(log);
        return status;
    }

    // Windows of the process that are mapped on the screen (menus and pop-ups included).
    std::vector<std::string> VisibleWindows(pid_t pid) {
        std::string output;
        RunX({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}, &output);
        std::vector<std::string> windows;
        std::size_t start = 0;
        while (start < output.size()) {
            std::size_t end = output.find('\n', start);
            if (end == std::string::npos)
                end = output.size();
            if (end > start)
                windows.push_back(output.substr(start, end - start));
            start = end + 1;
        }
        return windows;
    }

    // Waits until the station shows any window (at the start, its first message box) and gives
    // them in `windows`; false after 20 s.
    bool WaitForFirstWindows(std::vector<std::string>& windows) {
        return WaitFor(
            [&] {
                windows = VisibleWindows(m_station);
                return !windows.empty();
            },
            20000);
    }

    // Waits for the station's one capture service and CCD1's first frame: the service's pid, or
    // -1 when either does not come.
    pid_t WaitForLiveService() {
        if (!WaitFor([&] { return OurCaptureServices().size() == 1; }, 5000))
            return -1;
        const pid_t service = OurCaptureServices().at(0);
        const bool live = WaitFor(
            [] { return GetFrameSlot(0)[FramePixelOffset(0, 320, 240, kFrameRed)] != 0; }, 10000);
        return live ? service : -1;
    }

    // Waits until the station's window is shown full screen (the deferred start-up has run).
    bool WaitForVisibleStation(int ms = 20000) {
        return WaitFor(
            [&] {
                return RunX({"xdotool", "search", "--onlyvisible", "--name",
                             "^zizudoreV2\\.00$"}) == 0;
            },
            ms);
    }

    // Opens the camera menu in CCD2 and its "Setup" sub-menu, and picks the entry `downs` steps
    // below the first enabled one (the keys skip disabled entries).
    void ChooseFromSetup(int downs) {
        ASSERT_EQ(RunX({"xdotool", "mousemove", "700", "300", "click", "3"}), 0);
        usleep(700 * 1000);
        std::vector<std::string> keys = {"xdotool", "key", "--delay", "80",
                                         "Up",      "Up",  "Up",      "Right"};
        keys.insert(keys.end(), downs, "Down");
        keys.push_back("Return");
        ASSERT_EQ(RunX(keys), 0);
    }
    // Waits until the station shows `count` windows (the main window and its dialogs).
    bool WaitForWindows(std::size_t count) {
        return WaitFor([&] { return VisibleWindows(m_station).size() == count; }, 10000);
    }
    // A mapped window's frame by its exact title; empty when there is none.
    QRect WindowRect(const std::string& title) {
        std::string output;
        if (RunX({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$",
                  "getwindowgeometry", "--shell"},
                 &output) != 0)
            return {};
        auto value = [&](const char* key) {
            const std::size_t at = output.find(std::string(key) + "=");
            return at == std::string::npos ? -1
                                           : std::atoi(output.c_str() + at + std::strlen(key) + 1);
        };
        return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
    }

    // Fills the open login window with admin's name and password.
    void TypeLogin() {
        // The login offers the last operator's name and then opens in the password field;
        // before anybody has logged in, the name is typed first.
        if (ReadProfileString(m_app / "Data/setup.ini", "Login", "LastOperator", "").empty()) {
            ASSERT_EQ(RunX({"xdotool", "type", "--delay", "30", "admin"}), 0);
            ASSERT_EQ(RunX({"xdotool", "key", "Tab"}), 0);
        }
        ASSERT_EQ(RunX({"xdotool", "type", "--delay", "30", kAdminPassword}), 0);
    }

    void LogIn() {
        ASSERT_NO_FATAL_FAILURE(ChooseFromSetup(0)); // "Log In"
        ASSERT_TRUE(WaitForWindows(2)) << "the login dialog did not open";
        ASSERT_NO_FATAL_FAILURE(TypeLogin());
        ASSERT_EQ(RunX({"xdotool", "key", "Return"}), 0);
        ASSERT_TRUE(WaitForWindows(1)) << "the login dialog stayed open";
    }

    // Saves a picture into TORVANE_SCREENSHOT_DIR when that names a folder.
    static void SaveShot(const QImage& screen, const std::string& name) {
        if (const char* folder = getenv("TORVANE_SCREENSHOT_DIR"))
            screen.save(QString(folder) + "/" + QString::fromStdString(name));
    }

    QImage GrabScreen() {
        const std::string file = m_app / "screen.png";
        pid_t grab = Spawn({"import", "-display", ":" + m_display, "-window", "root", file}, {},
                           m_app / "grab.log");
        EXPECT_EQ(WaitExit(grab, 20000), 0);
        return QImage(QString::fromStdString(file));
    }

    CTempFolder m_app;
    CTempFolder m_runtime;
    std::vector<std::string> m_env;
    std::string m_display;
    pid_t m_xserver = -1;
    pid_t m_station = -1;
};

} // namespace e2e
