// Lensway.exe as the station meets it: a separate process in an application folder of its own,
// watched through the frame section and its standard output and error.
#include "CaptureStatus.h"
#include "DeviceSource.h"
#include "FakeDevices.h"
#include "FrameSection.h"
#include "ServiceSection.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

// Drives the built capture program as a child process and judges it only by what it leaves outside
// itself: exit code, shared memory and two output files. The tests create a CServiceSection first,
// then a CLensway that stages the executable in a temporary folder. Start passes on this process's
// environment, so whatever a test sets there has to be set before it. Tests then poll through
// CWatcher (pictures) or CCaptureStatusReader (states and counters), because start-up takes an
// unknown time. Locals are destroyed in reverse order, so the child is dead before its section is
// removed.
extern char** environ;

namespace {

// Only ever copied from. Tests run the copy, so setup.ini and the output files stay out of the
// build's own folder.
const std::string kBuiltLensway = std::string(TORVANE_STATION_DIR) + "/Lensway.exe";

// A copy of Lensway.exe in a temporary application folder, started in a process group of its
// own with standard output and error going to files.
class CLensway {
public:
    // Stages everything but starts nothing. copy_file throws when a source file is missing, so an
    // incomplete build fails the test here, not later as a timeout.
    explicit CLensway(const char* setupIni) {
        std::filesystem::copy_file(kBuiltLensway, m_folder / "Lensway.exe");
        // The Chinese build's mark for the simulated pictures, as an installation has it.
        std::filesystem::copy_file(std::string(TORVANE_STATION_DIR) + "/simulated_zh.bmp",
                                   m_folder / "simulated_zh.bmp");
        // The libraries of the application folder that the program may load from beside itself.
        for (const auto& entry : std::filesystem::directory_iterator(TORVANE_STATION_DIR)) {
            // extension() is only the last suffix: "libx.so" is copied, "libx.so.1" has the
            // extension ".1" and is not.
            if (entry.path().extension() == ".so") {
                std::filesystem::copy_file(entry.path(),
                                           m_folder / entry.path().filename().string());
            }
        }
        // Null means no setup file at all, which lets a test see the program's own defaults.
        if (setupIni != nullptr) {
            WriteFileText(m_folder / "Data/setup.ini", setupIni);
        }
    }
    // Runs before m_folder is destroyed, so the process no longer uses the folder when it goes.
    // Does nothing if the child was already reaped.
    ~CLensway() { Kill(); }

    // True says only that the child was created, not that it is ready; callers have to poll for
    // the state they need.
    bool Start() {
        const std::string exe = m_folder / "Lensway.exe";
        const std::string outPath = m_folder / "out.txt", errPath = m_folder / "err.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child performs these opens before it runs the program. Two separate files let a test
        // demand that one stream is empty while the other has text.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Without the flag the group attribute is ignored. Group 0 asks for a new group whose id
        // is the child's pid, which Kill relies on when it probes that group.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        const int failed = posix_spawn(&m_pid, exe.c_str(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        // posix_spawn returns the error number, and the pid it leaves behind on failure is
        // unspecified, so it must not be kept for a later kill.
        if (failed != 0) {
            m_pid = -1;
        }
        return m_pid > 0;
    }

    pid_t Pid() const { return m_pid; }
    std::string Folder() const { return m_folder.Path(); }
    // Reads the file anew on each call, so it can be polled while the child is still writing.
    std::string Out() const { return ReadFileText(m_folder / "out.txt"); }
    std::string Err() const { return ReadFileText(m_folder / "err.txt"); }

    // Exit code once the process has ended by itself (waits up to `ms`); nullopt if it runs on.
    std::optional<int> WaitExit(int ms) {
        int status = 0;
        // With WNOHANG waitpid returns 0 while the child runs. The call that returns the pid also
        // reaps it and fills status, so it can succeed only once.
        const bool ended = WaitFor([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, ms);
        if (!ended) {
            return std::nullopt;
        }
        // The system may give a reaped pid to another process; forgetting it keeps Kill from
        // signalling a stranger.
        m_pid = -1;
        // An exit status lies in 0 to 255, so -1000 can never be mistaken for one; it marks an end
        // by a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
    }

    // Kills the process with SIGKILL, reaps it, and says whether anything of its process group
    // is left running.
    bool Kill() {
        // Nothing was started, or WaitExit has already reaped it. True here says nothing about the
        // rest of the group.
        if (m_pid <= 0) {
            return true;
        }
        const pid_t group = m_pid;
        kill(m_pid, SIGKILL);
        // Reaping has to come before the probe below: an unreaped leader still counts as a member
        // of its group.
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
        // Signal 0 delivers nothing and only checks existence; the negative id addresses the whole
        // group. SIGKILL went to the leader alone, so a helper process that outlives it by 2 s
        // shows up here as false.
        return WaitFor([&] { return kill(-group, 0) != 0 && errno == ESRCH; }, 2000);
    }

private:
    CTempFolder m_folder;
    // -1 means there is no child to signal or wait for.
    pid_t m_pid = -1;
};

// Watches the section without mapping it through MapFrameSection (which would blank it).
class CWatcher {
public:
    explicit CWatcher(const std::string& name) : m_strName(name) {}
    ~CWatcher() {
        if (m_pData != nullptr) {
            munmap(m_pData, kFrameSectionBytes);
        }
    }
    // The section's bytes, once Lensway has created it; nullptr before.
    const unsigned char* Data() {
        // Tried again on each call until it succeeds, then the one mapping is kept until the
        // destructor.
        if (m_pData == nullptr) {
            const int fd = shm_open(m_strName.c_str(), O_RDONLY, 0);
            struct stat info {};
            // A shared memory object has size 0 between its creation and its sizing. Touching a
            // mapping beyond the object's end raises SIGBUS, so anything but the full size counts
            // as not there yet.
            if (fd >= 0 && fstat(fd, &info) == 0 &&
                static_cast<std::size_t>(info.st_size) == kFrameSectionBytes) {
                void* view = mmap(nullptr, kFrameSectionBytes, PROT_READ, MAP_SHARED, fd, 0);
                m_pData = view == MAP_FAILED ? nullptr : static_cast<unsigned char*>(view);
            }
            // The mapping stays valid after its descriptor is closed.
            if (fd >= 0) {
                close(fd);
            }
        }
        return m_pData;
    }
    // Returns a copy, so a test can hold an earlier picture against a later one while the child
    // keeps writing. Empty while there is no section; slot is not range-checked.
    std::vector<unsigned char> Slot(int slot) {
        const unsigned char* data = Data();
        if (data == nullptr) {
            return {};
        }
        const unsigned char* start = data + kFrameSlotBytes * slot;
        return std::vector<unsigned char>(start, start + kFrameSlotBytes);
    }
    // A blanked slot is all zeros, so a single non-zero byte proves that something was published.
    bool SlotHasPicture(int slot) {
        const std::vector<unsigned char> bytes = Slot(slot);
        return !bytes.empty() &&
               std::any_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b != 0; });
    }

private:
    std::string m_strName;
    unsigned char* m_pData = nullptr;
};

// Ends with a newline so that tests can append further keys to the same [Capture] section.
const char* kSimulatedSetup = "[Capture]\nSource=simulated\nSeed=7\n";
// Which device went into which slot, said once at start.
const char* kSimulatedSlotLines = "Lensway: slot 0 <- simulated:0 (Simulated camera 1)\n"
                                  "Lensway: slot 1 <- simulated:1 (Simulated camera 2)\n";

// Get() is dereferenced unchecked: call this only after reader.Map() has returned true, as the
// polling conditions do by putting Map() first in their &&.
ECaptureState SlotState(const CCaptureStatusReader& reader, int slot) {
    return static_cast<ECaptureState>(reader.Get()->slotStatus[slot].nState.load());
}

TEST(Lensway, SimulatedPairKeepsBothSlotsChangingUntilKilled) {
    CServiceSection section;
    CLensway lensway(kSimulatedSetup);
    CWatcher watcher(section.Name());
    ASSERT_TRUE(lensway.Start());
    // Start-up includes GStreamer's plugin registry; first frames may take a moment.
    ASSERT_TRUE(
        WaitFor([&] { return watcher.SlotHasPicture(0) && watcher.SlotHasPicture(1); }, 15000))
        << lensway.Err();
    for (int slot = 0; slot < 2; ++slot) {
        const std::vector<unsigned char> before = watcher.Slot(slot);
        EXPECT_TRUE(WaitFor([&] { return watcher.Slot(slot) != before; }, 1000)) << "slot " << slot;
        // The banner is the same in every frame: top-left, red, found by the address rule.
        const std::vector<unsigned char> now = watcher.Slot(slot);
        // The slot argument stays 0 for both slots because `now` holds a single slot's bytes,
        // starting at offset 0.
        const std::size_t banner = FramePixelOffset(0, 10, 10);
        EXPECT_EQ(now[banner + kFrameBlue], 0);
        EXPECT_EQ(now[banner + kFrameGreen], 0);
        EXPECT_EQ(now[banner + kFrameRed], 200);
        // 469 is 479 - 10, the mirrored row of the 480-line picture; a picture stored upside down
        // would show the banner's red here.
        EXPECT_NE(now[FramePixelOffset(0, 10, 469) + kFrameRed], 200);
    }
    EXPECT_EQ(lensway.Out(), "");
    // Compared whole, so one extra warning from the child fails the test.
    EXPECT_EQ(lensway.Err(), kSimulatedSlotLines);
    EXPECT_TRUE(lensway.Kill()) << "something of Lensway's process group is still running";
}

TEST(Lensway, ReaderThatMapsSecondBlanksOnceThenSeesFramesAgain) {
    CServiceSection section;
    CLensway lensway(kSimulatedSetup);
    CWatcher watcher(section.Name());
    ASSERT_TRUE(lensway.Start());
    ASSERT_TRUE(
        WaitFor([&] { return watcher.SlotHasPicture(0) && watcher.SlotHasPicture(1); }, 15000));

    // If the ASSERT below returns early the child stays stopped, but SIGKILL in the destructor
    // ends a stopped process too.
    kill(lensway.Pid(), SIGSTOP); // hold the writer so the blank can be seen before it resumes
    ASSERT_TRUE(MapFrameSection());
    const std::vector<unsigned char> zero(kFrameSectionBytes, 0);
    EXPECT_EQ(std::memcmp(GetFrameSection(), zero.data(), kFrameSectionBytes), 0);
    kill(lensway.Pid(), SIGCONT);

    EXPECT_TRUE(WaitFor(
        [&] {
            // The slots are compared one by one; a single comparison of the whole section would
            // pass with only one of them refilled.
            return std::memcmp(GetFrameSection(), zero.data(), kFrameSlotBytes) != 0 &&
                   std::memcmp(GetFrameSection() + kFrameSlotBytes, zero.data(), kFrameSlotBytes) !=
                       0;
        },
        5000));
}

TEST(Lensway, RealDevicesOnAMachineWithoutCamerasEndWithMinusOne) {
    const int cameras = CountVideoDevices();
    if (cameras >= 2) {
        GTEST_SKIP() << "this machine has cameras";
    }
    // Both setups must behave alike, which pins devices as the default source. The cast is needed
    // because a bare nullptr and a string literal give the braced list no common type.
    for (const char* setup : {static_cast<const char*>(nullptr), "[Capture]\nSource=devices\n"}) {
        CServiceSection section;
        CLensway lensway(setup);
        ASSERT_TRUE(lensway.Start());
        const std::optional<int> code = lensway.WaitExit(15000);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, 255); // exit code -1
        // The message carries the number found and ends without a newline.
        EXPECT_EQ(lensway.Out(), "仅搜索到" + std::to_string(cameras) + "图像卡(需要2个同时安装)!");
        if (cameras == 0) {
            EXPECT_EQ(lensway.Err(), "");
        } else {
            EXPECT_NE(lensway.Err().find("Can not open camera#1.\n"), std::string::npos);
        }
    }
}

TEST(Lensway, UnknownSourceEndsWithMinusOneBeforeTouchingTheSection) {
    CServiceSection section;
    CLensway lensway("[Capture]\nSource=webcam\n");
    ASSERT_TRUE(lensway.Start());
    const std::optional<int> code = lensway.WaitExit(15000);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 255);
    EXPECT_NE(lensway.Err().find("Source=webcam"), std::string::npos) << lensway.Err();
    EXPECT_EQ(lensway.Out(), "");
    // The setting has to be refused before the section is created, so nothing may exist at its
    // path.
    EXPECT_FALSE(std::filesystem::exists(section.ShmPath()));
}

TEST(Lensway, FailedMappingIsReportedAndTheServiceRunsOn) {
    CServiceSection section;
    ASSERT_TRUE(section.Block());
    CLensway lensway(kSimulatedSetup);
    ASSERT_TRUE(lensway.Start());
    ASSERT_TRUE(WaitFor([&] { return lensway.Out() == "缓冲初始化错!"; }, 15000)) << lensway.Out();
    // Nullopt is the wanted result: half a second after the message the process must still be
    // running.
    EXPECT_FALSE(lensway.WaitExit(500).has_value()) << lensway.Err();
    EXPECT_TRUE(std::filesystem::is_directory(section.ShmPath()));
    EXPECT_TRUE(std::filesystem::is_empty(section.ShmPath()));
    EXPECT_TRUE(lensway.Kill());
}

TEST(Lensway, StatusSectionShowsTheServiceAndAStalledCameraWhileTheOtherGoesOn) {
    CServiceSection section;
    CTempFolder stallFolder;
    const std::string stall = stallFolder / "stall";
    const std::string setup = std::string(kSimulatedSetup) + "SimulatedStall=" + stall + "\n";
    CLensway lensway(setup.c_str());
    CWatcher watcher(section.Name());
    ASSERT_TRUE(lensway.Start());
    CCaptureStatusReader reader;
    ASSERT_TRUE(WaitFor(
        [&] {
            return reader.Map() && SlotState(reader, 0) == ECaptureState::kLive &&
                   SlotState(reader, 1) == ECaptureState::kLive;
        },
        15000))
        << lensway.Err();
    // A reference into the mapped section, not a copy: later reads through it see the service's
    // current values.
    const SCaptureStatus& status = *reader.Get();
    EXPECT_EQ(status.header.nServicePid, lensway.Pid());
    EXPECT_TRUE(reader.IsServiceAlive());
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_STREQ(status.slotStatus[slot].szDevicePath,
                     ("simulated:" + std::to_string(slot)).c_str());
        EXPECT_EQ(status.slotStatus[slot].nWidth, 640u);
        EXPECT_EQ(status.slotStatus[slot].nHeight, 480u);
    }

    // "2" halts the second simulated camera, which is slot 1; the file counts from 1, the slots
    // from 0.
    WriteFileText(stall, "2");
    ASSERT_TRUE(WaitFor([&] { return SlotState(reader, 1) == ECaptureState::kStopped; }, 10000))
        << lensway.Err();
    // Counter and picture are taken only after kStopped was seen, so that they can serve as the
    // fixed values compared after the three rounds.
    const std::uint64_t frames1 = PublishedFrames(status, 1);
    const std::vector<unsigned char> picture1 = watcher.Slot(1);
    // Slot 0's pictures and counter go on while slot 1 holds its last picture.
    for (int round = 0; round < 3; ++round) {
        const std::vector<unsigned char> before = watcher.Slot(0);
        const std::uint64_t frames0 = PublishedFrames(status, 0);
        EXPECT_TRUE(WaitFor([&] { return watcher.Slot(0) != before; }, 2000));
        EXPECT_TRUE(WaitFor([&] { return PublishedFrames(status, 0) > frames0; }, 2000));
    }
    EXPECT_EQ(SlotState(reader, 1), ECaptureState::kStopped);
    EXPECT_EQ(PublishedFrames(status, 1), frames1);
    EXPECT_TRUE(watcher.Slot(1) == picture1);

    WriteFileText(stall, "");
    EXPECT_TRUE(WaitFor([&] { return SlotState(reader, 1) == ECaptureState::kLive; }, 15000))
        << lensway.Err();
    EXPECT_TRUE(WaitFor([&] { return watcher.Slot(1) != picture1; }, 2000));
    // A wait of 0 ms just asks whether the child is still running.
    EXPECT_FALSE(lensway.WaitExit(0).has_value());
    EXPECT_EQ(lensway.Out(), "");
    EXPECT_TRUE(lensway.Kill());
}

TEST(Lensway, AbsentBoundCameraLeavesItsSlotWithoutADeviceAndTheServiceRunsOn) {
    CServiceSection section;
    // The appended key binds slot 1 to a device that the simulated source does not offer; slot 0
    // stays unbound and must go live as usual.
    const std::string setup = std::string(kSimulatedSetup) + "Camera2=simulated:5\n";
    CLensway lensway(setup.c_str());
    ASSERT_TRUE(lensway.Start());
    CCaptureStatusReader reader;
    ASSERT_TRUE(WaitFor(
        [&] { return reader.Map() && SlotState(reader, 0) == ECaptureState::kLive; }, 15000))
        << lensway.Err();
    EXPECT_EQ(SlotState(reader, 1), ECaptureState::kNoDevice);
    EXPECT_FALSE(lensway.WaitExit(500).has_value());
    // Checked again after the half second above, so that a slot filled late by some other camera
    // would be noticed.
    EXPECT_EQ(SlotState(reader, 1), ECaptureState::kNoDevice);
    EXPECT_EQ(PublishedFrames(*reader.Get(), 1), 0u);
    EXPECT_EQ(lensway.Err(), "Lensway: slot 0 <- simulated:0 (Simulated camera 1)\n"
                             "Lensway: slot 1 <- no device [Camera2=simulated:5]\n");
    EXPECT_EQ(lensway.Out(), "");
    EXPECT_TRUE(lensway.Kill());
}

TEST(Lensway, BoundCameraOfTheDeviceMonitorLandsInItsSlotAndTheChoiceIsSaid) {
    CServiceSection section;
    CFakeDevices devices; // its environment reaches the child
    devices.SetCameras({{"/dev/fake-video0", "Bench A", "SN-A", kFakeCapsYuy2Vga, ""},
                        {"/dev/fake-video1", "Bench B", "SN-B", kFakeCapsMjpegVga, ""}});
    // Binds the second listed camera to slot 0 by its serial, so the unbound slot 1 must get the
    // first one: the reverse of the list's order. The spaces around "=" must not matter, and the
    // expected line shows the binding without them.
    CLensway lensway("[Capture]\nCamera1 = SN-B\n");
    ASSERT_TRUE(lensway.Start());
    CCaptureStatusReader reader;
    ASSERT_TRUE(WaitFor(
        [&] {
            return reader.Map() && SlotState(reader, 0) == ECaptureState::kLive &&
                   SlotState(reader, 1) == ECaptureState::kLive;
        },
        15000))
        << lensway.Err();
    EXPECT_STREQ(reader.Get()->slotStatus[0].szDevicePath, "/dev/fake-video1");
    EXPECT_STREQ(reader.Get()->slotStatus[1].szDevicePath, "/dev/fake-video0");
    EXPECT_EQ(lensway.Err(), "Lensway: slot 0 <- /dev/fake-video1 (Bench B, SN-B) [Camera1=SN-B]\n"
                             "Lensway: slot 1 <- /dev/fake-video0 (Bench A, SN-A)\n");
    EXPECT_EQ(lensway.Out(), "");
    EXPECT_TRUE(lensway.Kill());
}

} // namespace
