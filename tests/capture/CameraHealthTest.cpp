// Camera health in the capture service: a camera that goes quiet is marked stopped and reopened
// while the other slot goes on, a bound camera that is absent leaves its slot without a device,
// and the status section tells who writes it and what each slot holds.
#include "CaptureService.h"
#include "CaptureSetting.h"
#include "CaptureStatus.h"
#include "RunningService.h"
#include "ServiceSection.h"
#include "SimulatedSource.h"

#include "../support/ChildProcess.h"
#include "../support/TempFolder.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// The seed is the same for every test here; the tests that stall cameras pass the path of a file
// they rewrite while the service runs.
SSimulatedOptions Options(const std::string& stallFile = "") {
    SSimulatedOptions options;
    options.nSeed = 5;
    options.strStallFile = stallFile;
    return options;
}

// The stall file counts cameras from 1 while slots count from 0, so writing "2" silences
// simulated:1 in slot 1. Emptying the file lets the camera deliver again, and the slot has to come
// back by reopening it, which the log line at the end confirms.
TEST(CameraHealth, StalledCameraIsMarkedStoppedAndLiveAgainWhileTheOtherSlotGoesOn) {
    CServiceSection section;
    CTempFolder folder;
    const std::string stall = folder / "stall";
    CSimulatedSource source(Options(stall));
    // Locals are destroyed in reverse order, so the service goes before the source, the folder and
    // the section declared above it. Keep the declarations in this order.
    CRunningService service(source, SServiceOptions());
    ASSERT_TRUE(service.WaitBothLive(15000)) << service.Err();

    WriteFileText(stall, "2\n");
    // The log speaks of 2 s without a frame; the 10 s here is just an upper bound for slow
    // machines.
    ASSERT_TRUE(WaitFor([&] { return service.State(1) == ECaptureState::kStopped; }, 10000))
        << service.Err();
    EXPECT_EQ(service.State(0), ECaptureState::kLive);
    // While camera 2 is stopped its counter stands still and camera 1's goes on.
    const std::uint64_t stoppedAt = service.Frames(1);
    // Slot 0 publishing ten more frames also gives slot 1 the time in which a wrongly running
    // counter would move, so the comparison with stoppedAt means something.
    EXPECT_TRUE(service.KeepsPublishing(0, 10));
    EXPECT_EQ(service.State(1), ECaptureState::kStopped);
    EXPECT_EQ(service.Frames(1), stoppedAt);
    EXPECT_NE(service.Err().find("slot 1 (simulated:1) stopped delivering: no frame for 2 s"),
              std::string::npos)
        << service.Err();

    WriteFileText(stall, "");
    ASSERT_TRUE(WaitFor([&] { return service.State(1) == ECaptureState::kLive; }, 15000))
        << service.Err();
    EXPECT_TRUE(service.KeepsPublishing(1));
    EXPECT_TRUE(service.KeepsPublishing(0));
    EXPECT_NE(service.Err().find("slot 1 <- simulated:1 (Simulated camera 2), opened again"),
              std::string::npos)
        << service.Err();
    EXPECT_EQ(service.Stop(), 0);
}

TEST(CameraHealth, BothCamerasStalledStopBothSlotsAndTheHeartbeatGoesOn) {
    CServiceSection section;
    CTempFolder folder;
    const std::string stall = folder / "stall";
    CSimulatedSource source(Options(stall));
    CRunningService service(source, SServiceOptions());
    ASSERT_TRUE(service.WaitBothLive(15000)) << service.Err();

    // Both numbers are named, separated by a comma and a space, so no slot is left to deliver
    // frames.
    WriteFileText(stall, "1, 2");
    ASSERT_TRUE(WaitFor(
        [&] {
            return service.State(0) == ECaptureState::kStopped &&
                   service.State(1) == ECaptureState::kStopped;
        },
        10000))
        << service.Err();
    const SCaptureStatus* status = service.Status();
    const std::int64_t beat = status->header.nHeartbeatNs.load();
    // The heartbeat must move without any frames, because readers judge by it whether the service
    // is alive. A stopped camera must not look like a dead service.
    EXPECT_TRUE(WaitFor([&] { return status->header.nHeartbeatNs.load() != beat; }, 2000));
    CCaptureStatusReader reader;
    ASSERT_TRUE(reader.Map());
    EXPECT_TRUE(reader.IsServiceAlive());
    WriteFileText(stall, "");
    EXPECT_TRUE(service.WaitBothLive(15000)) << service.Err();
}

TEST(CameraHealth, AbsentBoundCameraLeavesItsSlotWithoutADeviceAndTheOtherSlotLive) {
    CServiceSection section;
    CSimulatedSource source(Options());
    SServiceOptions options;
    // The simulated devices are simulated:0 and simulated:1, so this binding matches neither.
    options.strCameraBindings = {"simulated:7", ""};
    CRunningService service(source, options);
    // Waits for slot 1 alone; waiting for both would run into the time limit, as slot 0 never goes
    // live.
    ASSERT_TRUE(WaitFor([&] { return service.State(1) == ECaptureState::kLive; }, 15000))
        << service.Err();
    EXPECT_EQ(service.State(0), ECaptureState::kNoDevice);
    EXPECT_TRUE(service.KeepsPublishing(1));
    EXPECT_EQ(service.Frames(0), 0u);
    // The free slot took the first camera nobody is bound to; the bound slot took none.
    const SCaptureStatus* status = service.Status();
    EXPECT_STREQ(status->slotStatus[1].szDevicePath, "simulated:0");
    EXPECT_STREQ(status->slotStatus[0].szDevicePath, "");
    // Asked again after slot 1 has published for a while: the bound slot still has not settled for
    // another camera.
    EXPECT_EQ(service.State(0), ECaptureState::kNoDevice);
    EXPECT_FALSE(service.HasEnded());
    const std::string err = service.Err();
    EXPECT_NE(err.find("Lensway: slot 0 <- no device [Camera1=simulated:7]\n"), std::string::npos)
        << err;
    EXPECT_NE(err.find("Lensway: slot 1 <- simulated:0 (Simulated camera 1)\n"), std::string::npos)
        << err;
    EXPECT_EQ(service.Stop(), 0);
}

// Runs the service in the test's own thread, so the callback is both the observer and the way to
// end it. It returns false on its 20th call, or earlier if slot 1 leaves the no-device state.
TEST(CameraHealth, OneCameraWithTheOtherSlotBoundToAnAbsentOneRunsOn) {
    CServiceSection section;
    SSimulatedOptions simulated = Options();
    simulated.nDeviceCount = 1;
    CSimulatedSource source(simulated);
    CCapturedStream out, err;
    SServiceOptions options;
    options.strCameraBindings = {"", "SN-2"};
    int cycles = 0;
    // Unbound, a single camera ends the service (see CaptureServiceTest); bound, the slot waits.
    const int result = RunCaptureService(source, options, out.File(), err.File(), [&] {
        const SCaptureStatus* status = GetWrittenCaptureStatus();
        // The counter is raised first, so it goes up on every call, and status is tested for null
        // before it is read.
        return ++cycles < 20 && status != nullptr &&
               status->slotStatus[1].nState.load() ==
                   static_cast<std::uint32_t>(ECaptureState::kNoDevice);
    });
    EXPECT_EQ(result, 0);
    // Fewer than 20 would mean that the status check, or the service itself, ended the run early.
    EXPECT_EQ(cycles, 20) << err.Text();
    // The message says that 1 card was found where 2 are needed. It is still printed here,
    // although the run goes on and returns 0.
    EXPECT_EQ(out.Text(), "仅搜索到1图像卡(需要2个同时安装)!");
    EXPECT_EQ(err.Text(), "Lensway: slot 0 <- simulated:0 (Simulated camera 1)\n"
                          "Lensway: slot 1 <- no device [Camera2=SN-2]\n");
}

TEST(CameraHealth, BoundCamerasLandInTheirSlotsByNameOrPath) {
    CServiceSection section;
    const SSimulatedOptions simulated = Options();
    CSimulatedSource source(simulated);
    SServiceOptions options;
    // One binding is a name and the other a path, and they cross the device order, so filling the
    // slots in order would fail the checks below.
    options.strCameraBindings = {"Simulated camera 2", "simulated:0"};
    CRunningService service(source, options);
    ASSERT_TRUE(service.WaitBothLive(15000)) << service.Err();
    const SCaptureStatus* status = service.Status();
    EXPECT_STREQ(status->slotStatus[0].szDevicePath, "simulated:1");
    EXPECT_STREQ(status->slotStatus[1].szDevicePath, "simulated:0");
}

TEST(CameraHealth, StatusSectionNamesTheServiceTheDevicesAndTheirFormat) {
    CServiceSection section;
    CSimulatedSource source(Options());
    CRunningService service(source, SServiceOptions());
    ASSERT_TRUE(service.WaitBothLive(15000)) << service.Err();
    const SCaptureStatus* status = service.Status();
    // The service runs inside the test process here, so its pid is the test's own.
    EXPECT_EQ(status->header.nServicePid, getpid());
    EXPECT_GT(status->header.nServiceStartNs, 0);
    for (int slot = 0; slot < 2; ++slot) {
        const SCaptureSlotStatus& info = status->slotStatus[slot];
        // An even sequence means that no update of the slot's description is under way, so the
        // plain fields below can be read.
        EXPECT_EQ(info.nInfoSequence.load() % 2, 0u);
        // Paths count from 0 and names from 1: slot 0 holds "simulated:0", called "Simulated
        // camera 1".
        EXPECT_STREQ(info.szDevicePath, ("simulated:" + std::to_string(slot)).c_str());
        EXPECT_STREQ(info.szDeviceName, ("Simulated camera " + std::to_string(slot + 1)).c_str());
        EXPECT_STREQ(info.szDeviceSerial, "");
        EXPECT_EQ(info.nWidth, 640u);
        EXPECT_EQ(info.nHeight, 480u);
        EXPECT_EQ(info.nRateNumerator, 30u);
        EXPECT_EQ(info.nRateDenominator, 1u);
        EXPECT_GT(info.nLastFrameNs.load(), 0);
    }
    // Compared as a whole, so any further line, such as a stop or a reopening, fails the test.
    EXPECT_EQ(service.Err(), "Lensway: slot 0 <- simulated:0 (Simulated camera 1)\n"
                             "Lensway: slot 1 <- simulated:1 (Simulated camera 2)\n");
}

TEST(CameraHealth, FormatIsTheDevicesOwnBeforeScaling) {
    CServiceSection section;
    SSimulatedOptions options = Options();
    // Size and rate all differ from the 640x480 at 30 seen in the test above, so the status cannot
    // pass by reporting those instead.
    options.nWidth = 800;
    options.nHeight = 600;
    options.nFramesPerSecond = 25;
    CSimulatedSource source(options);
    CRunningService service(source, SServiceOptions());
    ASSERT_TRUE(WaitFor([&] { return service.State(0) == ECaptureState::kLive; }, 15000))
        << service.Err();
    const SCaptureSlotStatus& info = service.Status()->slotStatus[0];
    EXPECT_EQ(info.nWidth, 800u);
    EXPECT_EQ(info.nHeight, 600u);
    EXPECT_EQ(info.nRateNumerator, 25u);
}

TEST(CameraHealth, ServiceThatCannotStartSaysSoInTheStatusSection) {
    CServiceSection section;
    SSimulatedOptions options = Options();
    options.nDeviceCount = 0;
    CSimulatedSource source(options);
    CCapturedStream out, err;
    CCaptureStatusReader reader;
    // The callback never asks for an end, so the run has to give up by itself when it finds no
    // device.
    EXPECT_EQ(RunCaptureService(source, out.File(), err.File(), [] { return true; }), -1);
    ASSERT_TRUE(reader.Map()); // the section stays for readers; its writer is gone
    for (int slot = 0; slot < 2; ++slot) {
        // The states must be left readable after the run has returned: a reader that maps the
        // section late still learns why there is no picture.
        EXPECT_EQ(reader.Get()->slotStatus[slot].nState.load(),
                  static_cast<std::uint32_t>(ECaptureState::kNoDevice));
    }
}

// A number counts as a whole word: " 12 " is camera 12 and names neither 1 nor 2, and the digit in
// "x2" belongs to a word. Other words are passed over, as in "camera 2", and leading zeros do not
// matter. The eleven-digit number does not fit 32 bits and must not wrap round to a small one.
TEST(SimulatedStall, FileNamesTheCamerasThatStall) {
    struct SCase {
        const char* text;
        bool one, two;
    } cases[] = {
        {"", false, false},        {"1", true, false},
        {"2\n", false, true},      {"1 2", true, true},
        {"2,1", true, true},       {" 12 ", false, false},
        {"camera 2", false, true}, {"x2", false, false},
        {"02", false, true},       {"99999999999", false, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(StallTextNames(c.text, 1), c.one) << '"' << c.text << '"';
        EXPECT_EQ(StallTextNames(c.text, 2), c.two) << '"' << c.text << '"';
    }
}

TEST(SimulatedStall, SettingReachesTheSimulatedCameras) {
    CTempFolder folder;
    // The blanks around keys and values are there on purpose: they have to be trimmed, while the
    // one inside "SN 42" has to stay.
    WriteFileText(folder / "Data/setup.ini",
                  "[Capture]\nSource=simulated\nSimulatedStall = " + (folder / "stall") +
                      " \nCamera1= /dev/v4l/by-id/usb-Cam-A \nCamera2=SN 42\n");
    std::string error;
    const auto setting = ReadCaptureSetting(folder / "Data/setup.ini", error);
    ASSERT_TRUE(setting) << error;
    EXPECT_EQ(setting->strSimulatedStall, folder / "stall");
    EXPECT_EQ(setting->strCameraBindings[0], "/dev/v4l/by-id/usb-Cam-A");
    EXPECT_EQ(setting->strCameraBindings[1], "SN 42");

    // A settings file that does not exist is no error: the result is present, with no stall file
    // and no bindings.
    const auto empty = ReadCaptureSetting(folder / "none.ini", error);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->strSimulatedStall, "");
    EXPECT_EQ(empty->strCameraBindings[0], "");
    EXPECT_EQ(empty->strCameraBindings[1], "");
}

} // namespace
