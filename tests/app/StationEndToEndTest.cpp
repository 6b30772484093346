// Starts the real station and capture service from a temporary application folder on a private
// X server (Xvfb) and checks what an operator would see and what stays behind.
#include "FrameSection.h"
#include "ProfileFile.h"
#include "WindowTitle.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <QImage>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace {

const char* const kTitle = "zizudoreV2.00";

// Starts `argv` with extra environment entries; output goes to `logPath`.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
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
int WaitExit(pid_t pid, int ms) {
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
              "toolbar_normal.bmp", "toolbar_disabled.bmp", "banner_square.bmp", "banner_wide.bmp"})
            std::filesystem::copy_file(station + "/" + file, m_app / file);
        WriteFileText(m_app / "Data/setup.ini", "[Capture]\nSource=simulated\n");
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
        for (pid_t pid : OurCaptureServices())
            kill(pid, SIGKILL);
        EndChild(m_station);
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
            const pid_t server =
                Spawn({"Xvfb", ":" + name, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {},
                      m_app / "xvfb.log");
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
    // "左右" at zoom 1: CCD1 fills x 0..511 and CCD2 x 513..1023, both images 144 pixels down.
    auto mismatches = [](const QImage& screen) {
        int differing = 0;
        for (int y = 200; y < 480; y += 37) {
            for (int x = 5; x < 505; x += 41) {
                const unsigned char* p0 = GetFrameSlot(0) + FramePixelOffset(0, x, y);
                const unsigned char* p1 = GetFrameSlot(1) + FramePixelOffset(0, x, y);
                differing += (screen.pixel(x, 144 + y) & 0xFFFFFFu) !=
                             (qRgb(p0[2], p0[1], p0[0]) & 0xFFFFFFu);
                differing += (screen.pixel(513 + x, 144 + y) & 0xFFFFFFu) !=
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

} // namespace
