/*
 * Follows stored shutter and gain values from the profile files to a camera and back into the
 * status section. The tests climb layer by layer: finding and reading BMP.ini, noticing changes
 * with CExposureSettingsWatch, applying values and publishing the read-back with CExposureKeeper,
 * and finally the control lookup and the status record by themselves. A save has no effect until a
 * later Poll call sees it, which is why the keeper tests poll in a loop. The cameras are GStreamer
 * elements, most with simulated controls attached.
 */
#include "ExposureSettings.h"
#include "ExposureKeeper.h"
#include "SimulatedExposure.h"
#include "SourceControls.h"
#include "TestSection.h"

#include "ProfileFile.h"
#include "TempFolder.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <gst/gst.h>
#include <gtest/gtest.h>
#include <linux/videodev2.h>
#include <thread>

namespace {

// Replaces the file as the station's profile writer does: a new file renamed over the old.
void ReplaceFile(const std::string& path, const std::string& content) {
    // The rename stays inside one folder, so a reader opens either the old file or the complete
    // new one. The path also gets a new inode, even if size and time stay the same.
    WriteFileText(path + ".new", content);
    std::filesystem::rename(path + ".new", path);
}

// gtest builds a new fixture for each test, so files left by one test cannot influence the next.
class ExposureSettings : public ::testing::Test {
protected:
    std::string Setup() const { return m_app / "Data/setup.ini"; }
    // The default argument is the product that applies when setup.ini names none, so a test
    // without a setup.ini writes to the file that the code under test reads.
    std::string Bmp(const std::string& product = "616405_001") const {
        return m_app / ("Prod/" + product + "/BMP.ini");
    }
    CTempFolder m_app;
};

TEST_F(ExposureSettings, TheProductOfSetupIniNamesTheFolderAsInTheStation) {
    // Section and key match in any case, and leading blanks are dropped while inner ones stay, so
    // "  Screw M4" gives "Screw M4". A name that is empty or would climb out of Prod falls back to
    // the default product.
    const std::pair<const char*, std::string> cases[] = {
        {nullptr, "616405_001"}, // no setup.ini
        {"[CurrentProduct]\nName=P7\n", "P7"},
        {"[currentproduct]\nname=  Screw M4\n", "Screw M4"},
        {"[CurrentProduct]\nName=../../etc\n", "616405_001"}, // would leave Prod
        {"[CurrentProduct]\nName=..\n", "616405_001"},
        {"[CurrentProduct]\nName=\n", "616405_001"},
    };
    for (const auto& [setup, product] : cases) {
        // Each case starts without the previous file, which the nullptr case relies on. Removing a
        // file that does not exist is not an error here.
        std::filesystem::remove(Setup());
        if (setup != nullptr) {
            WriteFileText(Setup(), setup);
        }
        EXPECT_EQ(GetBmpIniPath(m_app.Path(), Setup()), Bmp(product)) << (setup ? setup : "none");
    }
    EXPECT_FALSE(std::filesystem::exists(m_app / "Prod")) << "reading created folders";
}

TEST_F(ExposureSettings, ValuesAreReadLikeAtolWithTheStationsDefaults) {
    // Text without digits gives 0, " 77ms" gives 77, and a number too large for long stops at
    // LONG_MAX. Only a missing key, section or file gives the defaults 50 and 150. Values are not
    // limited at this stage: -5 is returned as it stands.
    WriteFileText(Bmp(), "[Cam_0]\nShutter=1200\nGain=300\n"
                         "[Cam_1]\nShutter=abc\nGain= 77ms\n"
                         "[Cam_2]\nShutter=-5\nGain=99999999999999999999999\n"
                         "[Cam_3]\nShutter=8\n");
    struct Case {
        int camera;
        long shutter, gain;
    } const cases[] = {{0, 1200, 300}, {1, 0, 77}, {2, -5, LONG_MAX}, {3, 8, 150}, {4, 50, 150}};
    for (const Case& c : cases) {
        const SStoredExposure stored = ReadStoredExposure(Bmp(), c.camera);
        EXPECT_EQ(stored.nShutterMs, c.shutter) << c.camera;
        EXPECT_EQ(stored.nGain, c.gain) << c.camera;
    }
    const SStoredExposure missing = ReadStoredExposure(m_app / "nowhere/BMP.ini", 0);
    EXPECT_EQ(missing.nShutterMs, 50);
    EXPECT_EQ(missing.nGain, 150);
}

TEST_F(ExposureSettings, SlotZeroTakesCameraOneSlotOneCameraTwo) {
    EXPECT_EQ(StoredCameraOfSlot(0), 0);
    EXPECT_EQ(StoredCameraOfSlot(1), 1);
    EXPECT_EQ(StoredCameraOfSlot(2), -1);
    EXPECT_EQ(StoredCameraOfSlot(-1), -1);
    // Cam_2 holds 33 to show that slot 2 does not simply read the section with its own number: it
    // maps to no camera and gets 50.
    WriteFileText(Bmp(), "[Cam_0]\nShutter=11\n[Cam_1]\nShutter=22\n[Cam_2]\nShutter=33\n");
    CExposureSettingsWatch watch(m_app.Path(), Setup());
    ASSERT_TRUE(watch.Poll());
    EXPECT_EQ(watch.ForSlot(0).nShutterMs, 11);
    EXPECT_EQ(watch.ForSlot(1).nShutterMs, 22);
    EXPECT_EQ(watch.ForSlot(2).nShutterMs, 50); // no such slot: the defaults
}

TEST_F(ExposureSettings, TheWatchSeesEverySaveAndAChangeOfProduct) {
    WriteFileText(Bmp(), "[Cam_0]\nShutter=100\n");
    CExposureSettingsWatch watch(m_app.Path(), Setup());
    // The first poll loads the file and counts as a change; the second finds nothing new and
    // returns false.
    EXPECT_TRUE(watch.Poll());
    EXPECT_FALSE(watch.Poll());
    // A save with text of the same length within the same clock tick: only the inode differs.
    ReplaceFile(Bmp(), "[Cam_0]\nShutter=200\n");
    EXPECT_TRUE(watch.Poll());
    EXPECT_EQ(watch.ForSlot(0).nShutterMs, 200);
    EXPECT_FALSE(watch.Poll());
    // Written in place, longer.
    WriteFileText(Bmp(), "[Cam_0]\nShutter=3000\n");
    EXPECT_TRUE(watch.Poll());
    EXPECT_EQ(watch.ForSlot(0).nShutterMs, 3000);
    // Removed: the defaults.
    std::filesystem::remove(Bmp());
    // A file that disappears is a change like a save, so the old 3000 must not linger.
    EXPECT_TRUE(watch.Poll());
    EXPECT_EQ(watch.ForSlot(0).nShutterMs, 50);
    // Another product becomes current: its file counts from now on.
    WriteFileText(Bmp("Other"), "[Cam_1]\nGain=900\n");
    std::filesystem::create_directories(m_app / "Data");
    ASSERT_TRUE(WriteProfileString(Setup(), "CurrentProduct", "Name", "Other"));
    // One poll covers both steps: it notices the new name in setup.ini and reads that product's
    // BMP.ini, so path and values change together.
    EXPECT_TRUE(watch.Poll());
    EXPECT_EQ(watch.GetBmpPath(), Bmp("Other"));
    EXPECT_EQ(watch.ForSlot(1).nGain, 900);
    EXPECT_FALSE(watch.Poll());
}

// Keeps polling until `done` holds; a save reaches the cameras within a few poll intervals.
template <typename Done> bool PollUntil(CExposureKeeper& keeper, Done done) {
    // The deadline turns a value that never arrives into a false result instead of a hang. The
    // condition is tested before the first poll, so one that already holds returns true without
    // polling.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        keeper.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Adds a capture status section to the settings fixture. A keeper is a local of the test body, so
// it is destroyed before TearDown releases the section it publishes to.
class ExposureKeeper : public ExposureSettings {
protected:
    void SetUp() override {
        gst_init(nullptr, nullptr);
        m_pStatus = CreateCaptureStatus();
        // A fatal failure in SetUp makes gtest skip the test body, so no test uses a null
        // m_pStatus.
        ASSERT_NE(m_pStatus, nullptr);
    }
    void TearDown() override {
        ReleaseCaptureStatus();
        // A POSIX shared memory object outlives its mappings until its name is unlinked; a
        // leftover one could show the next test old values.
        shm_unlink(GetCaptureStatusName().c_str());
    }
    CExposureKeeper::SayFunction Say() {
        // The function captures this, so the keeper holding it must not outlive the fixture. Lines
        // are joined so that a test can compare the whole output and notice a repeated message.
        return [this](const std::string& line) { m_strSaid += line + "\n"; };
    }
    SControlReadBack StatusOf(int slot) const {
        SControlReadBack readBack;
        EXPECT_TRUE(ReadControlStatus(*m_pStatus, slot, readBack));
        return readBack;
    }

    CTestSection m_section;
    SCaptureStatus* m_pStatus = nullptr;
    std::string m_strSaid;
};

TEST_F(ExposureKeeper, AppliesOnAttachAgainAfterASaveAndPublishesTheReadBack) {
    WriteFileText(Bmp(), "[Cam_1]\nShutter=120\nGain=400\n");
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    ASSERT_NE(source, nullptr);
    // A new element carries a floating reference. Sinking it makes the test an owner, and the
    // unref at the end gives that ownership back.
    gst_object_ref_sink(source);
    auto controls = std::make_shared<CSimulatedControls>();
    AttachSimulatedControls(source, controls);

    CExposureKeeper keeper(m_app.Path(), Setup(), Say());
    // Attach applies the stored values and publishes the result by itself; no Poll call comes
    // before the checks.
    keeper.Attach(1, source, "simulated:1");
    EXPECT_DOUBLE_EQ(controls->GetSetting().exposureMs, 120.0);
    EXPECT_DOUBLE_EQ(controls->GetSetting().gain, 400.0);
    const std::uint32_t all =
        kControlExposureSupported | kControlGainSupported | kControlReadBackValid;
    SControlReadBack status = StatusOf(1);
    EXPECT_EQ(status.nExposureRequested, 120);
    EXPECT_EQ(status.nExposureActual, 120);
    EXPECT_EQ(status.nGainRequested, 400);
    EXPECT_EQ(status.nGainActual, 400);
    EXPECT_EQ(status.nFlags, all);
    EXPECT_EQ(StatusOf(0).nExposureRequested, -1) << "slot 0 has no camera";
    // An even sequence means that no write is in progress.
    EXPECT_EQ(m_pStatus->slotStatus[1].nInfoSequence.load() % 2, 0u);

    // 99999 is limited to 10000, and "abc" reads as 0 and is raised to 100. The requested fields
    // hold these limited values, not the text of the file.
    ReplaceFile(Bmp(), "[Cam_1]\nShutter=99999\nGain=abc\n");
    ASSERT_TRUE(PollUntil(keeper, [&] { return StatusOf(1).nExposureRequested == 10000; }));
    status = StatusOf(1);
    EXPECT_EQ(status.nExposureActual, 10000);
    EXPECT_EQ(status.nGainRequested, 100);
    EXPECT_EQ(status.nGainActual, 100);
    EXPECT_DOUBLE_EQ(controls->GetSetting().exposureMs, 10000.0);
    EXPECT_EQ(m_strSaid, "") << "a camera that took every value is not reported";

    keeper.Detach(1);
    status = StatusOf(1);
    EXPECT_EQ(status.nExposureRequested, -1);
    EXPECT_EQ(status.nFlags, 0u);
    // A detached camera is no longer touched.
    ReplaceFile(Bmp(), "[Cam_1]\nShutter=7\n");
    // Waits two poll intervals so that the next Poll is due. Without the wait, an unchanged
    // exposure could just mean that the file was not looked at yet.
    std::this_thread::sleep_for(std::chrono::nanoseconds(CExposureKeeper::kPollIntervalNs * 2));
    keeper.Poll();
    EXPECT_DOUBLE_EQ(controls->GetSetting().exposureMs, 10000.0);
    gst_object_unref(source);
}

TEST_F(ExposureKeeper, ACameraThatCannotDoEverythingIsSaidOncePerChange) {
    // A webcam-like camera: exposure 3..2047 (at most 204.7 ms), no gain control.
    WriteFileText(Bmp(), "[Cam_0]\nShutter=1200\nGain=400\n");
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    ASSERT_NE(source, nullptr);
    gst_object_ref_sink(source);
    AttachSimulatedControls(
        source, std::make_shared<CSimulatedControls>(SControlRange{3, 2047, 1}, std::nullopt));
    CExposureKeeper keeper(m_app.Path(), Setup(), Say());
    keeper.Attach(0, source, "/dev/video7");
    // Exposure counts in steps of 0.1 ms: 1200 ms would be 12000, the range ends at 2047, and
    // 204.7 ms is published as 205. The requested fields keep 1200 and 400, while the actual gain
    // is -1 for the missing control.
    SControlReadBack status = StatusOf(0);
    EXPECT_EQ(status.nFlags, kControlExposureSupported | kControlReadBackValid);
    EXPECT_EQ(status.nExposureRequested, 1200);
    EXPECT_EQ(status.nExposureActual, 205);
    EXPECT_EQ(status.nGainRequested, 400);
    EXPECT_EQ(status.nGainActual, -1);
    const std::string said =
        "slot 0 (/dev/video7) took exposure 205 ms for 1200 ms, has no gain control\n";
    EXPECT_EQ(m_strSaid, said);
    // Saved again with the same values: applied again, nothing new to say.
    ReplaceFile(Bmp(), "[Cam_0]\nShutter=1200\nGain=401\n");
    ASSERT_TRUE(PollUntil(keeper, [&] { return StatusOf(0).nGainRequested == 401; }));
    // Only the requested gain changed, and the message names no gain value for a camera without
    // that control. Its text is therefore the same and is not said again.
    EXPECT_EQ(m_strSaid, said);
    // A value it can take: only the missing gain is left to say.
    ReplaceFile(Bmp(), "[Cam_0]\nShutter=100\n");
    ASSERT_TRUE(PollUntil(keeper, [&] { return StatusOf(0).nExposureActual == 100; }));
    EXPECT_EQ(m_strSaid, said + "slot 0 (/dev/video7) has no gain control\n");
    gst_object_unref(source);
}

TEST_F(ExposureKeeper, ASourceWithoutControlsIsLeftAloneAndShownAsNotSupported) {
    GstElement* source = gst_element_factory_make("fakesrc", nullptr);
    ASSERT_NE(source, nullptr);
    gst_object_ref_sink(source);
    CExposureKeeper keeper(m_app.Path(), Setup(), Say());
    keeper.Attach(0, source, "/dev/video7");
    // The request is still published, here the default 50 because no BMP.ini exists. Actual values
    // of -1 and empty flags show that nothing took it.
    SControlReadBack status = StatusOf(0);
    EXPECT_EQ(status.nFlags, 0u);
    EXPECT_EQ(status.nExposureRequested, 50);
    EXPECT_EQ(status.nExposureActual, -1);
    EXPECT_EQ(status.nGainActual, -1);
    WriteFileText(Bmp(), "[Cam_0]\nShutter=60\n");
    // Saves are followed for such a source too, although only the requested value can change.
    ASSERT_TRUE(PollUntil(keeper, [&] { return StatusOf(0).nExposureRequested == 60; }));
    // Not a V4L2 device: nothing to say on the error stream (e.g. test cameras in the build).
    EXPECT_EQ(m_strSaid, "");
    gst_object_unref(source);
}

TEST(SourceControls, ControlsComeFromTheSimulatedCameraOrAnOpenV4l2Device) {
    gst_init(nullptr, nullptr);
    GstElement* simulated = gst_element_factory_make("appsrc", nullptr);
    ASSERT_NE(simulated, nullptr);
    gst_object_ref_sink(simulated);
    auto controls = std::make_shared<CSimulatedControls>();
    AttachSimulatedControls(simulated, controls);
    const std::unique_ptr<CControlDevice> device = FindControlDevice(simulated);
    ASSERT_NE(device, nullptr);
    // The value set through the found device shows up in the attached object, so the lookup leads
    // to those controls and not to a copy.
    ASSERT_TRUE(device->Set(V4L2_CID_GAIN, 700));
    EXPECT_EQ(controls->Get(V4L2_CID_GAIN), 700);
    gst_object_unref(simulated);

    // A v4l2src that has not opened its device (device-fd -1) and a source of another kind.
    for (const char* factory : {"v4l2src", "videotestsrc"}) {
        GstElement* element = gst_element_factory_make(factory, nullptr);
        if (element == nullptr) {
            continue; // plug-in not installed
        }
        gst_object_ref_sink(element);
        EXPECT_EQ(FindControlDevice(element), nullptr) << factory;
        gst_object_unref(element);
    }
    EXPECT_EQ(FindControlDevice(nullptr), nullptr);
}

TEST(ControlStatus, WritesUnderTheInfoSequenceAndReadsBackWhole) {
    // Static storage keeps the record off the stack and starts it zeroed, so the sequences begin
    // at an even number.
    static SCaptureStatus status{};
    const std::uint32_t before = status.slotStatus[0].nInfoSequence.load();
    WriteControlStatus(status, 0, {1200, 205, 600, 599, kControlExposureSupported});
    // A finished write moves the sequence by two, from even to even; an odd value marks a write in
    // progress.
    EXPECT_EQ(status.slotStatus[0].nInfoSequence.load(), before + 2);
    SControlReadBack readBack;
    ASSERT_TRUE(ReadControlStatus(status, 0, readBack));
    EXPECT_EQ(readBack.nExposureRequested, 1200);
    EXPECT_EQ(readBack.nExposureActual, 205);
    EXPECT_EQ(readBack.nGainRequested, 600);
    EXPECT_EQ(readBack.nGainActual, 599);
    EXPECT_EQ(readBack.nFlags, kControlExposureSupported);
    // A write that never finished: the reader does not take half of it.
    status.slotStatus[1].nInfoSequence.store(7);
    // Reset first, because the earlier read filled it. The sequence 7 is odd, so the read returns
    // false and the field keeps its initial -1.
    readBack = SControlReadBack();
    EXPECT_FALSE(ReadControlStatus(status, 1, readBack));
    EXPECT_EQ(readBack.nExposureRequested, -1);
    EXPECT_FALSE(ReadControlStatus(status, 2, readBack));
    WriteControlStatus(status, -1, {}); // ignored
}

} // namespace
