// Which camera lands in which slot: setup.ini's Camera1 / Camera2 against the devices present.
#include "CameraBinding.h"

#include "../support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Two device nodes and a by-id style link to the second, in a folder of the test.
class CameraBinding : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFileText(m_folder / "dev/video0", "");
        WriteFileText(m_folder / "dev/video2", "");
        std::filesystem::create_directories(m_folder / "dev/v4l/by-id");
        std::filesystem::create_symlink("../../video2", m_folder / "dev/v4l/by-id/usb-Cam-B");
        m_devices = {
            {m_folder / "dev/video0", "Cam A", "SN-A"},
            {m_folder / "dev/video2", "Cam B", "SN-B"},
        };
    }
    CTempFolder m_folder;
    std::vector<SDeviceIdentity> m_devices;
};

TEST_F(CameraBinding, BindingNamesADeviceByPathLinkNameOrSerial) {
    struct SCase {
        std::string binding;
        bool namesA, namesB;
    } cases[] = {
        {m_folder / "dev/video2", false, true},
        {m_folder / "dev/v4l/by-id/usb-Cam-B", false, true}, // the link resolves to video2
        {m_folder / "dev/v4l/../video0", true, false},       // any spelling of the same file
        {"Cam A", true, false},
        {"SN-B", false, true},
        {"cam a", false, false}, // names and serials compare exactly
        {"Cam", false, false},
        {m_folder / "dev/video4", false, false}, // no such node
        {"", false, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(BindingNamesDevice(c.binding, m_devices[0]), c.namesA) << c.binding;
        EXPECT_EQ(BindingNamesDevice(c.binding, m_devices[1]), c.namesB) << c.binding;
    }
    // A device without a serial is not named by an empty one, nor by its absent name.
    const SDeviceIdentity bare{"/dev/video9", "", ""};
    EXPECT_FALSE(BindingNamesDevice(" ", bare));
    EXPECT_TRUE(BindingNamesDevice("/dev/video9", bare));
}

TEST_F(CameraBinding, SlotsTakeTheirBoundCameraOrNoneAndFreeSlotsTheRestInOrder) {
    const std::string linkB = m_folder / "dev/v4l/by-id/usb-Cam-B";
    struct SCase {
        const char* what;
        std::string camera1, camera2;
        int slot0, slot1;
    } cases[] = {
        {"unset: device order", "", "", 0, 1},
        {"both bound the other way round", "SN-B", "Cam A", 1, 0},
        {"slot 0 bound by link to the second device", linkB, "", 1, 0},
        {"slot 1 bound to the first device", "", "SN-A", 1, 0},
        {"bound camera absent: no device, never another", "SN-X", "", -1, 0},
        {"bound camera absent in slot 1", "", "Cam X", 0, -1},
        {"both absent", "SN-X", "SN-Y", -1, -1},
        {"both bound to one camera: the first slot gets it", "Cam A", "SN-A", 0, -1},
    };
    for (const SCase& c : cases) {
        const auto chosen = SelectSlotDevices(m_devices, {c.camera1, c.camera2});
        EXPECT_EQ(chosen[0], c.slot0) << c.what;
        EXPECT_EQ(chosen[1], c.slot1) << c.what;
    }
    // Fewer devices than slots: the free slot left over gets none.
    const std::vector<SDeviceIdentity> one = {m_devices[1]};
    EXPECT_EQ(SelectSlotDevices(one, {"", ""}), (std::array<int, 2>{0, -1}));
    EXPECT_EQ(SelectSlotDevices(one, {"", "SN-B"}), (std::array<int, 2>{-1, 0}));
    EXPECT_EQ(SelectSlotDevices({}, {"", ""}), (std::array<int, 2>{-1, -1}));
}

TEST_F(CameraBinding, AReopenedSlotFindsOnlyItsOwnCamera) {
    const std::array<std::string, 2> unbound{"", ""};
    SSlotWant keptB;
    keptB.kept = m_devices[1];
    // Its camera is back: found even when it comes back first in the list.
    EXPECT_EQ(FindSlotDevice({m_devices[1], m_devices[0]}, keptB, {}, unbound), 0);
    // Its camera is still away: the other slot's camera is never taken instead.
    EXPECT_EQ(FindSlotDevice({m_devices[0]}, keptB, {}, unbound), -1);
    // Back under another node but with the same serial: still its camera.
    EXPECT_EQ(FindSlotDevice({m_devices[0], {"/dev/video7", "Cam B", "SN-B"}}, keptB, {}, unbound),
              1);

    SSlotWant bound;
    bound.strBinding = "Cam B";
    EXPECT_EQ(FindSlotDevice(m_devices, bound, {}, unbound), 1);
    EXPECT_EQ(FindSlotDevice({m_devices[0]}, bound, {}, unbound), -1);
    // Two cameras of one name: the one the other slot holds is skipped.
    const std::vector<SDeviceIdentity> twins = {{"/dev/video0", "Cam B", ""},
                                                {"/dev/video1", "Cam B", ""}};
    EXPECT_EQ(FindSlotDevice(twins, bound, {"/dev/video0"}, unbound), 1);

    // A free slot with no camera yet takes one that no binding names and nobody holds.
    EXPECT_EQ(FindSlotDevice(m_devices, SSlotWant(), {}, {"SN-A", ""}), 1);
    EXPECT_EQ(FindSlotDevice(m_devices, SSlotWant(), {m_devices[1].strPath}, {"SN-A", ""}), -1);
}

TEST(CameraBindingText, DeviceIsDescribedByPathNameAndSerial) {
    EXPECT_EQ(DescribeDevice({"/dev/video0", "Cam A", "SN-A"}), "/dev/video0 (Cam A, SN-A)");
    EXPECT_EQ(DescribeDevice({"/dev/video0", "Cam A", ""}), "/dev/video0 (Cam A)");
    EXPECT_EQ(DescribeDevice({"/dev/video0", "", "SN-A"}), "/dev/video0 (SN-A)");
    EXPECT_EQ(DescribeDevice({"simulated:1", "", ""}), "simulated:1");
}

} // namespace
