/*
 * Checks how stored shutter and gain settings become a camera's own control values, how they are
 * read back, and in what order they are written. The first tests feed tables of numbers to the
 * conversion functions. The later ones pass an in-memory device to ApplyStoredExposure, which
 * works on it through the CControlDevice interface, and then compare the recorded writes with the
 * flags and values in the returned SControlReadBack. A last test gives the real V4L2 class
 * descriptors that are no camera.
 */
#include "CameraControls.h"
#include "V4l2Controls.h"

#include <climits>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One stored setting and the device value expected for it on three ranges. The shutter and gain
// tables share this layout, but each row holds for one conversion: a stored 150 is a gain of 272
// on 1..5000, while a shutter of 150 would be 1500.
struct SMappingCase {
    long stored;
    std::int32_t onRange1To5000;
    std::int32_t onRange3To2047;
    std::int32_t onRange1To5000Step10;
};

TEST(CameraControls, ShutterInMillisecondsBecomesHundredsOfMicrosecondsWithinTheDeviceRange) {
    const SMappingCase cases[] = {
        {0, 40, 40, 41}, // garbage reads as 0: the window's minimum, 4 ms
        {-7, 40, 40, 41},
        {3, 40, 40, 41},
        {4, 40, 40, 41},
        {50, 500, 500, 501}, // the step grid starts at the minimum: ... 491, 501
        {204, 2040, 2040, 2041},
        {205, 2050, 2047, 2051}, // 2050 lies above 2047
        {500, 5000, 2047, 4991}, // 5000 is off the grid; the highest grid value below it
        {1200, 5000, 2047, 4991},
        {10000, 5000, 2047, 4991},
        {20000, 5000, 2047, 4991}, // above the window's maximum: 10000 ms first
        {LONG_MAX, 5000, 2047, 4991},
        {LONG_MIN, 40, 40, 41},
    };
    // One stored millisecond is ten device units, and the result is then fitted to range and step.
    // On the grid 1, 11, 21 and so on, 2050 goes to its nearest point 2051, but 5000 cannot go up
    // to 5001 and drops to 4991. The stored value has to be limited before the multiplication, or
    // LONG_MAX times ten would overflow.
    for (const SMappingCase& c : cases) {
        EXPECT_EQ(ShutterToDevice(c.stored, {1, 5000, 1}), c.onRange1To5000) << c.stored;
        EXPECT_EQ(ShutterToDevice(c.stored, {3, 2047, 1}), c.onRange3To2047) << c.stored;
        EXPECT_EQ(ShutterToDevice(c.stored, {1, 5000, 10}), c.onRange1To5000Step10) << c.stored;
    }
}

TEST(CameraControls, GainIsScaledLinearlyFromItsStoredRangeOntoTheDeviceRange) {
    const SMappingCase cases[] = {
        {0, 1, 3, 1}, // garbage reads as 0: the window's minimum, 100
        {99, 1, 3, 1},
        {100, 1, 3, 1},
        {150, 272, 114, 271},
        {561, 2498, 1024, 2501},
        {1000, 4875, 1996, 4871},
        {1023, 5000, 2047, 4991},
        {2000, 5000, 2047, 4991},
        {LONG_MAX, 5000, 2047, 4991},
    };
    // Stored gains 100..1023 span 923 steps, and the result is rounded to the nearest. For 150 on
    // 1..5000 that is 1 + 50 * 4999 / 923 = 271.8, so 272, and the grid of ten then gives 271.
    for (const SMappingCase& c : cases) {
        EXPECT_EQ(GainToDevice(c.stored, {1, 5000, 1}), c.onRange1To5000) << c.stored;
        EXPECT_EQ(GainToDevice(c.stored, {3, 2047, 1}), c.onRange3To2047) << c.stored;
        EXPECT_EQ(GainToDevice(c.stored, {1, 5000, 10}), c.onRange1To5000Step10) << c.stored;
    }
}

TEST(CameraControls, OddDeviceRangesStillGiveAValueInsideThem) {
    // One value only, an upside-down range, a step of 0 (taken as 1).
    EXPECT_EQ(ShutterToDevice(50, {7, 7, 1}), 7);
    EXPECT_EQ(GainToDevice(1023, {7, 7, 1}), 7);
    // With the ends swapped no value lies inside the range, and the minimum is the agreed answer.
    EXPECT_EQ(ShutterToDevice(50, {9, 2, 1}), 9);
    EXPECT_EQ(GainToDevice(500, {9, 2, 1}), 9);
    EXPECT_EQ(ShutterToDevice(50, {0, 1000, 0}), 500);
    // A negative minimum is a plain offset: 50 * 200 / 923 = 10.8 rounds to 11 steps above -100.
    EXPECT_EQ(GainToDevice(150, {-100, 100, 1}), -100 + 11);
    // The way back divides by the width of the range, which is 0 here, so this case needs an
    // answer of its own: the lowest stored gain.
    EXPECT_EQ(GainFromDevice(7, {7, 7, 1}), 100);
}

TEST(CameraControls, ReadBackReturnsToTheStoredUnits) {
    EXPECT_EQ(ShutterFromDevice(500), 50);
    // Reading back rounds to the nearest millisecond, 204.7 to 205 and 204.4 to 204. The result is
    // not raised to the window's 4 ms, so 3 units read as 0, and a negative reading becomes 0 too.
    EXPECT_EQ(ShutterFromDevice(2047), 205);
    EXPECT_EQ(ShutterFromDevice(2044), 204);
    EXPECT_EQ(ShutterFromDevice(3), 0);
    EXPECT_EQ(ShutterFromDevice(-5), 0);
    EXPECT_EQ(GainFromDevice(3, {3, 2047, 1}), 100);
    EXPECT_EQ(GainFromDevice(2047, {3, 2047, 1}), 1023);
    EXPECT_EQ(GainFromDevice(9999, {3, 2047, 1}), 1023); // a device outside its own range
    // 128 * 923 / 255 = 463.3, which gives 100 + 463.
    EXPECT_EQ(GainFromDevice(128, {0, 255, 1}), 563);
    // Ranges at least as wide as the stored one give every stored gain back unchanged.
    for (const SControlRange range :
         {SControlRange{1, 5000, 1}, SControlRange{3, 2047, 1}, SControlRange{0, 923, 1}}) {
        // On a range at least 923 wide, rounding to a device step moves the gain by at most half a
        // stored unit, so rounding back finds it again. A narrower range such as 0..255 cannot do
        // this: 150 becomes 14, which reads back as 151.
        for (long gain = 100; gain <= 1023; ++gain) {
            ASSERT_EQ(GainFromDevice(GainToDevice(gain, range), range), gain)
                << gain << " on " << range.nMinimum << ".." << range.nMaximum;
        }
    }
}

// A V4L2 device in memory: the controls it has, values it refuses, every call in order.
class CFakeDevice : public CControlDevice {
public:
    // A control exists exactly when it has an entry in m_ranges, so tests remove one by erasing it
    // there. Queries are not recorded in m_calls.
    std::optional<SControlRange> Query(std::uint32_t id) override {
        const auto found = m_ranges.find(id);
        if (found == m_ranges.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    bool Set(std::uint32_t id, std::int32_t value) override {
        // Recorded before the checks, so an attempt shows up in m_calls even when it is refused.
        m_calls.push_back(Name(id) + "=" + std::to_string(value));
        if (m_ranges.count(id) == 0 || m_refused.count(id) != 0) {
            return false;
        }
        m_values[id] = value;
        return true;
    }
    std::optional<std::int32_t> Get(std::uint32_t id) override {
        if (m_ranges.count(id) == 0 || m_unreadable.count(id) != 0) {
            return std::nullopt;
        }
        // A control with a range but no value yet reads as 0, because operator[] adds the entry.
        return m_values[id];
    }
    static std::string Name(std::uint32_t id) {
        switch (id) {
        case V4L2_CID_EXPOSURE_AUTO:
            return "auto_exposure";
        case V4L2_CID_EXPOSURE_ABSOLUTE:
            return "exposure_time_absolute";
        case V4L2_CID_AUTOGAIN:
            return "gain_automatic";
        case V4L2_CID_GAIN:
            return "gain";
        }
        return std::to_string(id);
    }

    std::map<std::uint32_t, SControlRange> m_ranges;
    std::map<std::uint32_t, std::int32_t> m_values;
    // Here and in m_unreadable the presence of the key is what counts; an entry set to false would
    // still refuse.
    std::map<std::uint32_t, bool> m_refused;
    std::map<std::uint32_t, bool> m_unreadable;
    std::vector<std::string> m_calls;
};

// A typical USB camera: manual/aperture-priority exposure 3..2047, auto gain, gain 0..255.
CFakeDevice Webcam() {
    CFakeDevice device;
    device.m_ranges = {{V4L2_CID_EXPOSURE_AUTO, {0, 3, 1}},
                       {V4L2_CID_EXPOSURE_ABSOLUTE, {3, 2047, 1}},
                       {V4L2_CID_AUTOGAIN, {0, 1, 1}},
                       {V4L2_CID_GAIN, {0, 255, 1}}};
    // The camera starts in both automatic modes, so a test can see them being switched off.
    device.m_values = {{V4L2_CID_EXPOSURE_AUTO, 3},
                       {V4L2_CID_EXPOSURE_ABSOLUTE, 156},
                       {V4L2_CID_AUTOGAIN, 1},
                       {V4L2_CID_GAIN, 32}};
    return device;
}

constexpr std::uint32_t kAllFlags =
    kControlExposureSupported | kControlGainSupported | kControlReadBackValid;

TEST(ApplyStoredExposure, ManualModeFirstThenExposureThenGainEachReadBack) {
    CFakeDevice device = Webcam();
    const SControlReadBack result = ApplyStoredExposure(&device, {120, 600});
    // The manual modes have to come before the values, since a camera in automatic mode may refuse
    // or override them.
    EXPECT_EQ(device.m_calls,
              (std::vector<std::string>{"auto_exposure=1", "exposure_time_absolute=1200",
                                        "gain_automatic=0", "gain=138"}));
    EXPECT_EQ(result.nFlags, kAllFlags);
    EXPECT_EQ(result.nExposureRequested, 120);
    EXPECT_EQ(result.nExposureActual, 120);
    EXPECT_EQ(result.nGainRequested, 600);
    EXPECT_EQ(result.nGainActual, 600); // 138 of 0..255 maps back onto 600
}

TEST(ApplyStoredExposure, ValuesBeyondTheDeviceOrTheWindowAreClampedAndTheReadBackSaysSo) {
    CFakeDevice device = Webcam();
    const SControlReadBack result = ApplyStoredExposure(&device, {1200, 0});
    EXPECT_EQ(device.m_values[V4L2_CID_EXPOSURE_ABSOLUTE], 2047);
    EXPECT_EQ(device.m_values[V4L2_CID_GAIN], 0);
    EXPECT_EQ(result.nExposureRequested, 1200);
    // 1200 ms asks for 12000 units, the device stops at 2047, and that reads back as 205 ms. The
    // requested field keeps 1200 because it is limited by the window and not by the device.
    EXPECT_EQ(result.nExposureActual, 205);
    EXPECT_EQ(result.nGainRequested, 100); // "0" (or garbage) is below the window's range
    EXPECT_EQ(result.nGainActual, 100);
}

TEST(ApplyStoredExposure, AMissingControlIsLeftAloneAndReportedAsNotSupported) {
    CFakeDevice gainOnly = Webcam();
    gainOnly.m_ranges.erase(V4L2_CID_EXPOSURE_ABSOLUTE);
    SControlReadBack result = ApplyStoredExposure(&gainOnly, {300, 150});
    // The exposure mode control is still there, but it is not switched when there is no exposure
    // time to set.
    EXPECT_EQ(gainOnly.m_calls, (std::vector<std::string>{"gain_automatic=0", "gain=14"}));
    // The read-back counts as valid although exposure stays at -1: a control the camera lacks does
    // not spoil it.
    EXPECT_EQ(result.nFlags, kControlGainSupported | kControlReadBackValid);
    EXPECT_EQ(result.nExposureRequested, 300);
    EXPECT_EQ(result.nExposureActual, -1);

    // Neither control, nor the automatic ones: nothing is touched at all.
    CFakeDevice bare;
    result = ApplyStoredExposure(&bare, {300, 150});
    EXPECT_TRUE(bare.m_calls.empty());
    // With nothing supported there is nothing to read, so the valid flag stays off as well.
    EXPECT_EQ(result.nFlags, 0u);
    EXPECT_EQ(result.nExposureRequested, 300);
    EXPECT_EQ(result.nGainRequested, 150);
    EXPECT_EQ(result.nExposureActual, -1);
    EXPECT_EQ(result.nGainActual, -1);

    // Exposure time without a mode control: set directly.
    CFakeDevice manualOnly = Webcam();
    manualOnly.m_ranges.erase(V4L2_CID_EXPOSURE_AUTO);
    manualOnly.m_ranges.erase(V4L2_CID_AUTOGAIN);
    result = ApplyStoredExposure(&manualOnly, {30, 150});
    EXPECT_EQ(manualOnly.m_calls,
              (std::vector<std::string>{"exposure_time_absolute=300", "gain=14"}));
    EXPECT_EQ(result.nFlags, kAllFlags);

    // No device at all: only what was asked for.
    result = ApplyStoredExposure(nullptr, {20000, 5});
    // The limits of the stored window apply even without a device: 20000 becomes 10000 and a gain
    // of 5 becomes 100.
    EXPECT_EQ(result.nExposureRequested, 10000);
    EXPECT_EQ(result.nGainRequested, 100);
    EXPECT_EQ(result.nFlags, 0u);
}

TEST(ApplyStoredExposure, ARefusedValueKeepsTheCameraGoingAndTheReadBackShowsWhatItKept) {
    CFakeDevice device = Webcam();
    device.m_refused[V4L2_CID_EXPOSURE_AUTO] = true;
    device.m_refused[V4L2_CID_EXPOSURE_ABSOLUTE] = true;
    const SControlReadBack result = ApplyStoredExposure(&device, {80, 1023});
    EXPECT_EQ(result.nExposureActual, 16); // 156 x 100 us, as the camera had it
    EXPECT_EQ(result.nGainActual, 1023);   // the gain went on regardless
    // Supported means that the control exists, not that it took the value, so a refusal is seen by
    // comparing requested with actual.
    EXPECT_EQ(result.nFlags, kAllFlags);
}

TEST(ApplyStoredExposure, AnUnreadableControlLeavesTheReadBackUnknown) {
    CFakeDevice device = Webcam();
    device.m_unreadable[V4L2_CID_GAIN] = true;
    const SControlReadBack result = ApplyStoredExposure(&device, {80, 300});
    EXPECT_EQ(result.nExposureActual, 80);
    EXPECT_EQ(result.nGainActual, -1);
    // One supported control that cannot be read withholds the valid flag for the whole result,
    // though the exposure was read and is reported.
    EXPECT_EQ(result.nFlags, kControlExposureSupported | kControlGainSupported);
}

TEST(V4l2ControlDevice, ADescriptorOfNoCameraHasNoControlsAndIsLeftAlone) {
    // /dev/null opens everywhere but answers no V4L2 request, so each control query fails as on a
    // device without controls.
    const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    CV4l2ControlDevice device(fd);
    const SControlReadBack result = ApplyStoredExposure(&device, {120, 600});
    EXPECT_EQ(result.nFlags, 0u);
    EXPECT_EQ(result.nExposureRequested, 120);
    EXPECT_EQ(result.nExposureActual, -1);
    EXPECT_FALSE(device.Set(V4L2_CID_GAIN, 1));
    close(fd);
    // Calls on descriptor -1 have to come back empty as well.
    CV4l2ControlDevice closed(-1);
    EXPECT_FALSE(closed.Query(V4L2_CID_EXPOSURE_ABSOLUTE).has_value());
    EXPECT_FALSE(closed.Get(V4L2_CID_GAIN).has_value());
}

} // namespace
