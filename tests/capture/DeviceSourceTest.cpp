/*
 * Checks what CDeviceSource reports about cameras, using a description file written by
 * CFakeDevices in place of real hardware. Each test builds the fake first, because its constructor
 * sets the environment and registers the plugin that the listing depends on. The tests then list
 * through one source and compare order, identity and caps, or change the set of cameras and list
 * again.
 */
#include "DeviceSource.h"

#include "FakeDevices.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceSource, ListsTheCamerasInNaturalPathOrderWithTheirIdentity) {
    CFakeDevices devices;
    // The input order is 10, 2, 1. A plain string sort would put video10 before video2; the
    // expected order compares the numbers: 1, 2, 10.
    devices.SetCameras({
        {"/dev/fake-video10", "Bench camera B", "SN-B10", kFakeCapsYuy2Vga, ""},
        {"/dev/fake-video2", "Bench camera A", "", kFakeCapsYuy2Hd, ""},
        {"/dev/fake-video1", "", "0042", kFakeCapsMjpegVga, ""},
    });
    CDeviceSource source;
    const CameraDeviceList list = source.ListDevices();
    ASSERT_EQ(list.size(), 3u);
    struct SExpected {
        const char* path;
        const char* name;
        const char* serial;
    } expected[] = {
        {"/dev/fake-video1", "", "0042"},
        {"/dev/fake-video2", "Bench camera A", ""},
        {"/dev/fake-video10", "Bench camera B", "SN-B10"},
    };
    for (std::size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(list[k]->GetPath(), expected[k].path) << k;
        // GetName carries the path, so even a camera with an empty display name can be told apart.
        EXPECT_EQ(list[k]->GetName(), expected[k].path) << k;
        EXPECT_EQ(list[k]->GetDisplayName(), expected[k].name) << k;
        EXPECT_EQ(list[k]->GetSerial(), expected[k].serial) << k;
    }
    GstCapsPtr caps = list[1]->GetCaps();
    ASSERT_TRUE(caps);
    GstCapsPtr hd(gst_caps_from_string(kFakeCapsYuy2Hd));
    EXPECT_TRUE(gst_caps_is_equal(caps.get(), hd.get()));
}

TEST(DeviceSource, ACameraThatVanishesLeavesTheListAndComesBack) {
    CFakeDevices devices;
    devices.SetCameras({{"/dev/fake-video0", "A", "SN-A", kFakeCapsYuy2Vga, ""},
                        {"/dev/fake-video1", "B", "SN-B", kFakeCapsYuy2Vga, ""}});
    CDeviceSource source;
    EXPECT_EQ(CountVideoDevices(source), 2);
    // Unplug only hides the entry, so the later Plug brings the camera back with its serial SN-A.
    devices.Unplug("/dev/fake-video0");
    CameraDeviceList list = source.ListDevices();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetSerial(), "SN-B");
    devices.Plug("/dev/fake-video0");
    list = source.ListDevices();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->GetSerial(), "SN-A");
    devices.SetCameras({});
    EXPECT_EQ(CountVideoDevices(source), 0);
}

} // namespace
