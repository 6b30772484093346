/*
 * Checks the record of machine devices that run simulated instead of on hardware. The tests open a
 * parallel port or an output card by its setting text, then look at the shared CSimulatedDevices
 * instance, the signal it sends and what was written to stderr. Because that instance outlives
 * each case, it is cleared before use and again at the end of each test.
 */
#include "SimulatedDevices.h"

#include "OutputCardOpen.h"
#include "PortAccessOpen.h"

#include <gtest/gtest.h>

namespace {

// One setting and the record expected from it. bFallback tells a simulation that stands in for an
// unusable setting from one that was chosen or is the default; reason is compared word for word.
struct DeviceCase {
    EMachineDevice eDevice;
    const char* setting;
    bool bSimulated;
    bool bFallback;
    const char* reason;
};

// The result of opening is not kept: the tests judge only the record and the message that opening
// leaves behind.
void Open(EMachineDevice device, const std::string& setting) {
    if (device == EMachineDevice::ParallelPort)
        OpenPortAccess(setting);
    else
        OpenOutputCardDevice(setting);
}

// Whether a device runs simulated is recorded where it is opened, said once however often it
// is opened, and told to whoever listens.
TEST(SimulatedDevices, SimulatedDevicesAreRecordedAndSaidOnce) {
    using E = EMachineDevice;
    const DeviceCase cases[] = {
        {E::ParallelPort, "sim", true, false, "[PortAddress] Device=sim"},
        {E::ParallelPort, "sim:", true, true, "no file named by device \"sim:\""},
        {E::ParallelPort, "printer", true, true, "unknown device \"printer\""},
        {E::ParallelPort, "sim:/proc/no-such-folder/port", true, true,
         "cannot open the file of device \"sim:/proc/no-such-folder/port\""},
        {E::OutputCard, "", true, false, "[OutputCard] Device is not set (the default)"},
        {E::OutputCard, "sim", true, false, "[OutputCard] Device=sim"},
        {E::OutputCard, "card", false, false, ""},
    };
    CSimulatedDevices& devices = CSimulatedDevices::Instance();
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(std::string(MachineDeviceName(c.eDevice)) + " \"" + c.setting + "\"");
        // Without this the parallel port's entry would still be there when the output card cases
        // expect exactly one device.
        devices.Clear();
        int told = 0;
        const QMetaObject::Connection connection =
            QObject::connect(&devices, &CSimulatedDevices::deviceSimulated,
                             [&](EMachineDevice device) { told += device == c.eDevice ? 1 : 0; });
        testing::internal::CaptureStderr();
        // Opened twice on purpose: the second opening must add no entry, no signal and no second
        // line on stderr.
        Open(c.eDevice, c.setting);
        Open(c.eDevice, c.setting);
        const std::string said = testing::internal::GetCapturedStderr();
        // The slot writes to told, which lives for one pass of the loop, so it has to be
        // disconnected before the pass ends. Doing it ahead of the assertions covers an early
        // return as well.
        QObject::disconnect(connection);

        EXPECT_EQ(devices.IsSimulated(c.eDevice), c.bSimulated);
        const std::string line = std::string(MachineDeviceName(c.eDevice)) + ": " + c.reason +
                                 "; it is simulated and drives nothing\n";
        if (c.bSimulated) {
            ASSERT_EQ(devices.Devices().size(), 1u);
            EXPECT_EQ(devices.Devices()[0].bFallback, c.bFallback);
            EXPECT_EQ(devices.Devices()[0].strReason, c.reason);
            EXPECT_NE(said.find(line), std::string::npos) << said;
            // First and last occurrence at the same place means the line was said once. The check
            // above is needed with it, since two failed searches would also compare equal.
            EXPECT_EQ(said.find(line), said.rfind(line)) << "said twice: " << said;
            EXPECT_EQ(told, 1);
        } else {
            EXPECT_TRUE(devices.Devices().empty());
            EXPECT_EQ(told, 0);
        }
    }
    devices.Clear();
}

// A fallback outranks a choice: the screen must show the device that failed to open.
TEST(SimulatedDevices, FallbackAfterAChoiceReplacesIt) {
    CSimulatedDevices& devices = CSimulatedDevices::Instance();
    devices.Clear();
    testing::internal::CaptureStderr();
    OpenPortAccess("sim");
    // The fallback must replace the choice before it, and the choice after it must not replace the
    // fallback.
    OpenPortAccess("printer");
    OpenPortAccess("sim");
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(devices.Devices().size(), 1u);
    EXPECT_TRUE(devices.Devices()[0].bFallback);
    EXPECT_EQ(devices.Devices()[0].strReason, "unknown device \"printer\"");
    devices.Clear();
}

} // namespace
