// Camera health and identity binding on the code a plant runs (Source=devices), with the test
// cameras of fakedevices/: bound cameras land in their slots, a camera that vanishes is marked
// stopped and opened again when it returns, a bound camera that turns up later is taken.
#include "DeviceSource.h"
#include "FakeDevices.h"
#include "RunningService.h"
#include "ServiceSection.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Both slots must be live at the same look, as the tests read both of them right afterwards.
bool BothLive(CRunningService& service) {
    return service.State(0) == ECaptureState::kLive && service.State(1) == ECaptureState::kLive;
}

TEST(DeviceHealth, BindingByLinkOrSerialPutsTheNamedCameraInTheNamedSlot) {
    CTempFolder nodes; // device paths that exist, so a link can point at one
    WriteFileText(nodes / "video0", "");
    WriteFileText(nodes / "video1", "");
    std::filesystem::create_directories(nodes / "by-id");
    // A relative target is resolved from the link's own folder, so by-id/../video1 leads to the
    // video1 file made above.
    std::filesystem::create_symlink("../video1", nodes / "by-id/usb-Bench-B");
    CFakeDevices devices;
    devices.SetCameras({{nodes / "video0", "Bench A", "SN-A", kFakeCapsYuy2Vga, ""},
                        {nodes / "video1", "Bench B", "SN-B", kFakeCapsYuy2Hd, ""}});
    // Bound slots are settled before free ones. In the last case slot 2 claims SN-A, which is
    // video0, so the free slot 1 gets video1 although video0 comes first in path order.
    struct SCase {
        const char* what;
        std::array<std::string, 2> bindings;
        std::string slot0, slot1; // device paths
    } cases[] = {
        {"unbound: path order", {"", ""}, nodes / "video0", nodes / "video1"},
        {"slot 1 by link, slot 2 by serial",
         {nodes / "by-id/usb-Bench-B", "SN-A"},
         nodes / "video1",
         nodes / "video0"},
        {"slot 2 by serial only", {"", "SN-A"}, nodes / "video1", nodes / "video0"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        CServiceSection section; // a fresh status section: none left from the case before
        CDeviceSource source;
        SServiceOptions options;
        options.strCameraBindings = c.bindings;
        // Declared last, so it is destroyed before the options, source and section that were set
        // up for it.
        CRunningService service(source, options);
        ASSERT_TRUE(WaitFor([&] { return BothLive(service); }, 15000)) << service.Err();
        const SCaptureStatus* status = service.Status();
        EXPECT_EQ(status->slotStatus[0].szDevicePath, c.slot0);
        EXPECT_EQ(status->slotStatus[1].szDevicePath, c.slot1);
        // Size and rate as the device delivers them, before scaling to the slot.
        for (int slot = 0; slot < 2; ++slot) {
            // Decided by the path and not by the slot number, since the cases put the two cameras
            // into different slots.
            const bool hd = status->slotStatus[slot].szDevicePath == nodes / "video1";
            EXPECT_EQ(status->slotStatus[slot].nWidth, hd ? 1280u : 640u);
            EXPECT_EQ(status->slotStatus[slot].nHeight, hd ? 720u : 480u);
            EXPECT_EQ(status->slotStatus[slot].nRateNumerator, hd ? 10u : 30u);
            EXPECT_STREQ(status->slotStatus[slot].szDeviceSerial, hd ? "SN-B" : "SN-A");
        }
        // The expected text stops before the camera's letter, so it fits whichever camera the case
        // puts into slot 0.
        EXPECT_NE(service.Err().find("Lensway: slot 0 <- " + c.slot0 + " (Bench "),
                  std::string::npos)
            << service.Err();
        // Ends the service within its case, so its result can be checked before the next case
        // starts another.
        EXPECT_EQ(service.Stop(), 0);
    }
}

TEST(DeviceHealth, VanishedCameraIsMarkedStoppedAndReopenedWhenItReturns) {
    CServiceSection section;
    CFakeDevices devices;
    devices.SetCameras({{"/dev/fake-video0", "Bench A", "SN-A", kFakeCapsYuy2Vga, ""},
                        {"/dev/fake-video1", "Bench B", "SN-B", kFakeCapsYuy2Vga, ""}});
    CDeviceSource source;
    CRunningService service(source, SServiceOptions());
    ASSERT_TRUE(WaitFor([&] { return BothLive(service); }, 15000)) << service.Err();

    devices.Unplug("/dev/fake-video1");
    // The state changes some time after the unplugging, so the test polls for it and does not read
    // it once.
    ASSERT_TRUE(WaitFor([&] { return service.State(1) == ECaptureState::kStopped; }, 10000))
        << service.Err();
    // Losing one camera must not hold up the other slot. The state is read again afterwards to
    // show that slot 1 has not changed while slot 0 went on.
    EXPECT_TRUE(service.KeepsPublishing(0, 10));
    EXPECT_EQ(service.State(1), ECaptureState::kStopped);
    EXPECT_NE(service.Err().find("slot 1 (/dev/fake-video1) stopped delivering: "),
              std::string::npos)
        << service.Err();

    devices.Plug("/dev/fake-video1");
    // Nothing is restarted here: the running service has to notice the returned camera by itself.
    ASSERT_TRUE(WaitFor([&] { return service.State(1) == ECaptureState::kLive; }, 15000))
        << service.Err();
    EXPECT_TRUE(service.KeepsPublishing(1));
    // Both paths are checked, because the reopened camera must return to its own slot and leave
    // the other one alone.
    EXPECT_STREQ(service.Status()->slotStatus[1].szDevicePath, "/dev/fake-video1");
    EXPECT_STREQ(service.Status()->slotStatus[0].szDevicePath, "/dev/fake-video0");
    // The words "opened again" mark a camera that this slot held before; one that is new to its
    // slot is logged as "found and opened".
    EXPECT_NE(service.Err().find("slot 1 <- /dev/fake-video1 (Bench B, SN-B), opened again"),
              std::string::npos)
        << service.Err();
}

TEST(DeviceHealth, FreeSlotWhoseCameraVanishedNeverTakesAnotherOne) {
    CServiceSection section;
    CFakeDevices devices;
    // Three cameras for two unbound slots: path order gives A and B a slot and leaves C over.
    devices.SetCameras({{"/dev/fake-video0", "Bench A", "SN-A", kFakeCapsYuy2Vga, ""},
                        {"/dev/fake-video1", "Bench B", "SN-B", kFakeCapsYuy2Vga, ""},
                        {"/dev/fake-video2", "Bench C", "SN-C", kFakeCapsYuy2Vga, ""}});
    CDeviceSource source;
    CRunningService service(source, SServiceOptions());
    ASSERT_TRUE(WaitFor([&] { return BothLive(service); }, 15000)) << service.Err();

    // Camera A goes; the spare camera C stays listed, but slot 1 waits for A.
    devices.Unplug("/dev/fake-video0");
    ASSERT_TRUE(WaitFor([&] { return service.State(0) == ECaptureState::kStopped; }, 10000));
    // Slot 1 keeps its own camera B and goes on publishing while slot 0 is down.
    EXPECT_TRUE(service.KeepsPublishing(1, 3, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // at least one more look
    EXPECT_EQ(service.State(0), ECaptureState::kStopped);
    // A stopped slot still shows the path of the camera it waits for; the path of C here would
    // mean that the spare had been taken.
    EXPECT_STREQ(service.Status()->slotStatus[0].szDevicePath, "/dev/fake-video0");

    devices.Plug("/dev/fake-video0");
    // Only the return of A itself brings the slot back to live.
    EXPECT_TRUE(WaitFor([&] { return service.State(0) == ECaptureState::kLive; }, 15000))
        << service.Err();
    EXPECT_STREQ(service.Status()->slotStatus[0].szDevicePath, "/dev/fake-video0");
}

TEST(DeviceHealth, BoundCameraThatTurnsUpLaterIsTakenIntoItsSlot) {
    CServiceSection section;
    CFakeDevices devices;
    devices.SetCameras({{"/dev/fake-video0", "Bench A", "SN-A", kFakeCapsYuy2Vga, ""},
                        {"/dev/fake-video1", "Bench B", "SN-B", kFakeCapsYuy2Vga, ""}});
    // Camera A is set up and then removed before the service starts, so the service first runs
    // without it but it can be plugged in later.
    devices.Unplug("/dev/fake-video0");
    CDeviceSource source;
    SServiceOptions options;
    // Binds slot 0 to the absent camera and leaves slot 1 free.
    options.strCameraBindings = {"SN-A", ""};
    CRunningService service(source, options);
    // Waits for slot 1 alone, because slot 0 cannot go live yet. One camera is enough to start
    // here, as the other slot is bound.
    ASSERT_TRUE(WaitFor([&] { return service.State(1) == ECaptureState::kLive; }, 15000))
        << service.Err();
    // A slot that has not had its camera yet reports kNoDevice, unlike one that lost it, which
    // reports kStopped.
    EXPECT_EQ(service.State(0), ECaptureState::kNoDevice);
    // Camera B goes to the free slot 1, although it is the only one listed and slot 0 is empty.
    EXPECT_STREQ(service.Status()->slotStatus[1].szDevicePath, "/dev/fake-video1");
    // The setting's name counts from one, so Camera1 belongs to slot 0.
    EXPECT_NE(service.Err().find("Lensway: slot 0 <- no device [Camera1=SN-A]\n"),
              std::string::npos)
        << service.Err();

    devices.Plug("/dev/fake-video0");
    ASSERT_TRUE(WaitFor([&] { return service.State(0) == ECaptureState::kLive; }, 15000))
        << service.Err();
    EXPECT_STREQ(service.Status()->slotStatus[0].szDevicePath, "/dev/fake-video0");
    // Camera B stays where it is when A appears: a late camera fills its own slot and does not
    // cause a new assignment.
    EXPECT_STREQ(service.Status()->slotStatus[1].szDevicePath, "/dev/fake-video1");
    EXPECT_NE(service.Err().find("Lensway: slot 0 <- /dev/fake-video0 (Bench A, SN-A), found and "
                                 "opened\n"),
              std::string::npos)
        << service.Err();
    // A live state alone does not show that frames arrive, so both slots are also watched for new
    // ones.
    EXPECT_TRUE(service.KeepsPublishing(0));
    EXPECT_TRUE(service.KeepsPublishing(1));
}

} // namespace
