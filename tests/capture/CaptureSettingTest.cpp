#include "CaptureSetting.h"
#include "AppUtil.h"
#include "DeviceSource.h"
#include "GenicamSource.h"
#include "SimulatedSource.h"

#include "../support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(CaptureSetting, SourceAndSeedFromSetupIni) {
    // A missing file, section or value falls back to devices and seed 1, but a value that is
    // present and wrong is refused. Section, key and value ignore case and outer blanks. The
    // largest seed is 4294967295; one more is an error and does not wrap to 0. For refused rows
    // the source and seed columns are not looked at.
    struct SCase {
        const char* content; // nullptr: no file
        bool valid;
        ECaptureSource source;
        std::uint32_t seed;
    } cases[] = {
        {nullptr, true, ECaptureSource::kDevices, 1},
        {"[Capture]\n", true, ECaptureSource::kDevices, 1},
        {"[Capture]\nSource=devices\n", true, ECaptureSource::kDevices, 1},
        {"[Capture]\nSource=\n", true, ECaptureSource::kDevices, 1},
        {"[Capture]\nSource=simulated\n", true, ECaptureSource::kSimulated, 1},
        {"[capture]\nsource = SIMULATED \nSeed=42\n", true, ECaptureSource::kSimulated, 42},
        {"[Capture]\nSource=simulated\nSeed=4294967295\n", true, ECaptureSource::kSimulated,
         4294967295u},
        {"[Other]\nSource=simulated\n", true, ECaptureSource::kDevices, 1},
        {"[Capture]\nSource=webcam\n", false, ECaptureSource::kDevices, 0},
        {"[Capture]\nSource=simulate\n", false, ECaptureSource::kDevices, 0},
        {"[Capture]\nSource=simulated\nSeed=abc\n", false, ECaptureSource::kDevices, 0},
        {"[Capture]\nSource=simulated\nSeed=-1\n", false, ECaptureSource::kDevices, 0},
        {"[Capture]\nSource=simulated\nSeed=4294967296\n", false, ECaptureSource::kDevices, 0},
    };
    for (const SCase& c : cases) {
        // A new folder for each case, so the case without a file cannot find one left by another.
        CTempFolder folder;
        if (c.content) {
            WriteFileText(folder / "Data/setup.ini", c.content);
        }
        std::string error;
        const auto setting = ReadCaptureSetting(folder / "Data/setup.ini", error);
        const std::string label = c.content ? c.content : "(no file)";
        // Stops the test on a mismatch, since the checks below dereference the setting.
        ASSERT_EQ(setting.has_value(), c.valid) << label;
        if (c.valid) {
            EXPECT_EQ(setting->eSource, c.source) << label;
            EXPECT_EQ(setting->nSeed, c.seed) << label;
            EXPECT_TRUE(error.empty()) << label;
        } else {
            EXPECT_NE(error.find(folder / "Data/setup.ini"), std::string::npos) << error;
        }
    }
}

TEST(CaptureSetting, UnknownSourceIsNamedInTheReason) {
    CTempFolder folder;
    WriteFileText(folder / "Data/setup.ini", "[Capture]\nSource=webcam\n");
    std::string error;
    EXPECT_FALSE(ReadCaptureSetting(folder / "Data/setup.ini", error));
    EXPECT_NE(error.find("Source=webcam"), std::string::npos) << error;
}

TEST(CaptureSetting, SetupPathIsBelowTheApplicationFolder) {
    // The override is set through a static call and would outlast this test, hence the second call
    // at the end.
    CAppUtil::OverrideAppFolder("/tmp/station/");
    EXPECT_EQ(GetSetupPath(), "/tmp/station/Data/setup.ini");
    CAppUtil::OverrideAppFolder("");
}

// The simulated pictures' mark follows the build the launcher starts (0, the default, Chinese).
TEST(CaptureSetting, TheMarkIsChineseUnlessTheEnglishBuildRuns) {
    const struct {
        const char* language; // nullptr: no key
        bool chinese;
    } cases[] = {{nullptr, true}, {"0", true}, {" 0 ", true}, {"1", false}, {"7", false}};
    for (const auto& c : cases) {
        CTempFolder folder;
        std::string text = "[Capture]\nSource=simulated\n";
        if (c.language)
            text += std::string("[CurrentProduct]\nExecLanguage=") + c.language + "\n";
        WriteFileText(folder / "setup.ini", text);
        std::string error;
        const auto setting = ReadCaptureSetting(folder / "setup.ini", error);
        ASSERT_TRUE(setting) << error;
        EXPECT_EQ(setting->bChineseMark, c.chinese) << (c.language ? c.language : "(none)");
    }
}

TEST(CaptureSetting, SimulatedSettingGivesTwoSimulatedDevices) {
    SCaptureSetting setting;
    setting.eSource = ECaptureSource::kSimulated;
    const auto source = MakeCameraSource(setting);
    // The cast gives null for a source of another type; the test stops then, as the source is used
    // next.
    ASSERT_NE(dynamic_cast<CSimulatedSource*>(source.get()), nullptr);
    const CameraDeviceList devices = source->ListDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->GetName(), "simulated:0");
    EXPECT_EQ(devices[1]->GetName(), "simulated:1");

    setting.eSource = ECaptureSource::kDevices;
    // The temporary source lives until the end of the full expression, so the pointer is still
    // valid when it is compared.
    EXPECT_NE(dynamic_cast<CCombinedSource*>(MakeCameraSource(setting).get()), nullptr);
    setting.eSource = ECaptureSource::kGenicam;
    EXPECT_NE(dynamic_cast<CGenicamSource*>(MakeCameraSource(setting).get()), nullptr);
}

TEST(DeviceSource, PathsSortNaturallySoSlotsStayPut) {
    // Runs of digits compare by value: 2 comes before 10, though plain text order would say
    // otherwise, and 01 counts as 1. Equal paths give false both ways, as a strict order for
    // sorting must.
    struct SCase {
        const char *a, *b;
        bool less;
    } cases[] = {
        {"/dev/video0", "/dev/video2", true},  {"/dev/video2", "/dev/video0", false},
        {"/dev/video2", "/dev/video10", true}, {"/dev/video10", "/dev/video2", false},
        {"/dev/video0", "/dev/video0", false}, {"/dev/video01", "/dev/video2", true},
        {"/dev/video", "/dev/video0", true},   {"/dev/video0", "/dev/video", false},
        {"/dev/video9", "/dev/videoa", true},  {"", "/dev/video0", true},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(DevicePathLess(c.a, c.b), c.less) << c.a << " < " << c.b;
    }
}

TEST(DeviceSource, CountingWithoutCamerasDoesNotFail) {
    // The number depends on the machine, so the test asks only that it is not negative and that
    // both ways of counting agree.
    const int count = CountVideoDevices();
    EXPECT_GE(count, 0);
    CDeviceSource source;
    EXPECT_EQ(CountVideoDevices(source), count);
}

} // namespace
