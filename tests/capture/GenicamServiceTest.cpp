// The capture service with GigE Vision cameras, end to end over the real protocol: two fake
// cameras on the loopback interface of the test's own network namespace (FakeGigeCameras.h),
// listed, bound to slots, streamed in several pixel formats, controlled, killed and restarted,
// and triggered by software.
#include "AppUtil.h"
#include "CaptureStatus.h"
#include "ControlStatus.h"
#include "FrameCamera.h"
#include "FrameSection.h"
#include "GenicamSource.h"
#include "ProfileFile.h"
#include "RunningService.h"
#include "ServiceSection.h"
#include "TriggerRequest.h"

#include "../support/TempFolder.h"
#include "FakeGigeCameras.h"

#include <arv.h>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <thread>

namespace {

// A temporary application folder (for BMP.ini), a frame section of the test's own and the
// two fake cameras.
class GenicamService : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so without a network of its own the test starts no
        // camera and its body does not run.
        SKIP_WITHOUT_OWN_NETWORK();
        CAppUtil::OverrideAppFolder(m_app.Path());
        std::filesystem::create_directories(m_app / "Data");
        std::filesystem::create_directories(m_app / "Prod/616405_001");
        ASSERT_TRUE(m_cameras.StartBoth());
    }
    // The override lives outside the fixture, while the folder it names belongs to m_app. It is
    // therefore taken back before the fixture goes.
    void TearDown() override { CAppUtil::OverrideAppFolder(""); }

    // The position decides the slot: camera1 is bound to slot 0 and camera2 to slot 1. A binding
    // may be a serial, an address or a device id, as the tests below use them.
    static SServiceOptions Bound(const std::string& camera1, const std::string& camera2) {
        SServiceOptions options;
        options.strCameraBindings = {camera1, camera2};
        return options;
    }

    // The slot's newest whole frame; empty before any.
    static cv::Mat SlotPicture(CRunningService& service, int slot) {
        const SCaptureStatus* status = service.Status();
        if (status == nullptr || GetFrameSection() == nullptr || service.Frames(slot) == 0) {
            return cv::Mat();
        }
        // A new image of 480 rows with 640 pixels of 3 bytes has no row padding, so its 921600
        // bytes take exactly one slot.
        cv::Mat picture(kFrameHeight, kFrameWidth, CV_8UC3);
        // Only an even result counts as a whole frame. After an odd one the copy is dropped and
        // the caller gets an empty picture, so callers check for that before they measure
        // anything.
        if (CopySlotConsistent(*status, slot, GetFrameSlot(slot), picture.data, kFrameSlotBytes) %
                2 !=
            0) {
            return cv::Mat();
        }
        return picture;
    }

    static std::string SlotSerial(CRunningService& service, int slot) {
        const SCaptureStatus* status = service.Status();
        return status ? std::string(status->slotStatus[slot].szDeviceSerial) : std::string();
    }

    // Members are destroyed from the last to the first, so the source goes before the camera
    // processes, and the section and folder go after them. A CRunningService is a local of its
    // test and has ended before any of these.
    CTempFolder m_app;
    CServiceSection m_section;
    CFakeGigeCameras m_cameras;
    CGenicamSource m_source;
};

// Columns (or rows) of the picture that are black all along: the bands that keep the
// camera's geometry in the 640 x 480 slot.
int BlackColumns(const cv::Mat& picture) {
    // A column counts only when all three channels are 0 over its full height. The position is not
    // looked at, so a fully black column inside the picture would be counted like a band.
    int count = 0;
    for (int x = 0; x < picture.cols; ++x) {
        count += cv::countNonZero(picture.col(x).reshape(1)) == 0 ? 1 : 0;
    }
    return count;
}
int BlackRows(const cv::Mat& picture) {
    int count = 0;
    for (int y = 0; y < picture.rows; ++y) {
        count += cv::countNonZero(picture.row(y).reshape(1)) == 0 ? 1 : 0;
    }
    return count;
}

// Blue equal to green and green equal to red at each pixel means that all three channels agree.
bool IsGrey(const cv::Mat& picture) {
    std::vector<cv::Mat> planes;
    cv::split(picture, planes);
    return cv::countNonZero(planes[0] != planes[1]) == 0 &&
           cv::countNonZero(planes[1] != planes[2]) == 0;
}

TEST_F(GenicamService, BothFakeCamerasAreListedWithIdSerialAndAddress) {
    const CameraDeviceList devices = m_source.ListDevices();
    // Checked with ASSERT because the lines below index the list. GV01 is expected first, which
    // the test of a camera in use relies on too.
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0]->GetPath(), "Aravis-Fake-GV01");
    EXPECT_EQ(devices[0]->GetSerial(), "GV01");
    EXPECT_EQ(devices[0]->GetAddress(), "127.0.0.1");
    EXPECT_EQ(devices[0]->GetDisplayName(), "Aravis Fake");
    EXPECT_EQ(devices[1]->GetPath(), "Aravis-Fake-GV02");
    EXPECT_EQ(devices[1]->GetSerial(), "GV02");
    EXPECT_EQ(devices[1]->GetAddress(), "127.0.0.2");
}

// GV02 is set to 640 x 240 beforehand (black bands above and below in the slot), GV01 keeps
// its 512 x 512 (bands left and right): the picture tells which camera a slot shows.
TEST_F(GenicamService, BindingsBySerialAndAddressPutEachCameraInItsSlotAndSwapWithThem) {
    {
        GError* error = nullptr;
        ArvCamera* camera = arv_camera_new("Aravis-Fake-GV02", &error);
        ASSERT_NE(camera, nullptr) << (error ? error->message : "");
        // The region is kept by the camera's own process, so it still holds when the service
        // connects later over a new connection.
        arv_camera_set_region(camera, 0, 0, 640, 240, &error);
        ASSERT_EQ(error, nullptr) << error->message;
        // Letting go of the camera gives up control of it; while this connection held it, the
        // service could not open GV02.
        g_object_unref(camera);
    }
    struct SCase {
        const char* camera1;
        const char* camera2;
        const char* serial0;
    } cases[] = {{"GV01", "127.0.0.2", "GV01"}, {"127.0.0.2", "Aravis-Fake-GV01", "GV02"}};
    for (const SCase& c : cases) {
        CRunningService service(m_source, Bound(c.camera1, c.camera2));
        ASSERT_TRUE(service.KeepsPublishing(0, 2, 8000)) << service.Err();
        ASSERT_TRUE(service.KeepsPublishing(1, 2, 8000)) << service.Err();
        const bool gv01First = std::string(c.serial0) == "GV01";
        EXPECT_EQ(SlotSerial(service, 0), gv01First ? "GV01" : "GV02");
        EXPECT_EQ(SlotSerial(service, 1), gv01First ? "GV02" : "GV01");
        const cv::Mat square = SlotPicture(service, gv01First ? 0 : 1);
        const cv::Mat wide = SlotPicture(service, gv01First ? 1 : 0);
        ASSERT_FALSE(square.empty());
        ASSERT_FALSE(wide.empty());
        // The square is scaled by 480 / 512, which leaves 640 - 480 = 160 black columns, 80 on
        // each side. The wide picture fits unscaled and leaves 480 - 240 = 240 black rows. Swapped
        // cameras would fail both counts.
        EXPECT_EQ(BlackColumns(square), 160) << c.camera1; // 512 x 512 -> 480 x 480 centred
        EXPECT_EQ(BlackRows(wide), 240) << c.camera1;      // 640 x 240 -> 640 x 240 centred
        EXPECT_EQ(BlackRows(square), 0);
        EXPECT_EQ(BlackColumns(wide), 0);
    }
}

TEST_F(GenicamService, EveryTakenPixelFormatArrivesAsAFullSlotPicture) {
    struct SCase {
        const char* features;
        bool grey;
    } cases[] = {
        {"PixelFormat=Mono8 Width=640 Height=480", true},
        {"PixelFormat=RGB8 Width=640 Height=480", false},
        {"PixelFormat=BayerRG8 Width=640 Height=480", false},
        {"PixelFormat=Mono16 Width=640 Height=480", true},
    };
    for (const SCase& c : cases) {
        SServiceOptions options = Bound("GV01", "GV02");
        // Only slot 0 gets the features. They also set the size to that of the slot, so no bands
        // are due and any black row or column means missing picture data.
        options.cameraOptions[0].strFeatures = c.features;
        CRunningService service(m_source, options);
        ASSERT_TRUE(service.KeepsPublishing(0, 2, 8000)) << c.features << service.Err();
        const cv::Mat picture = SlotPicture(service, 0);
        ASSERT_FALSE(picture.empty()) << c.features;
        const SCaptureStatus* status = service.Status();
        EXPECT_EQ(status->slotStatus[0].nWidth, 640u) << c.features;
        EXPECT_EQ(status->slotStatus[0].nHeight, 480u) << c.features;
        EXPECT_EQ(BlackColumns(picture), 0) << c.features;
        EXPECT_EQ(BlackRows(picture), 0) << c.features;
        // Rules out a picture that is almost black although no single row or column is entirely
        // so.
        EXPECT_GT(cv::mean(picture)[1], 8.0) << c.features;
        // A mono sample is copied to all three channels, so they must be equal. For the colour
        // formats the channels are not compared.
        if (c.grey) {
            EXPECT_TRUE(IsGrey(picture)) << c.features;
        }
    }
}

// The stored shutter reaches the camera: a second connection reads the camera's own
// register, and the status section shows the value the camera answered.
TEST_F(GenicamService, StoredShutterIsReadBackFromTheCamera) {
    // Written before the service is created, so the value is already in the file when the service
    // starts.
    ASSERT_TRUE(WriteProfileString(m_app / "Prod/616405_001/BMP.ini", "Cam_0", "Shutter", "37"));
    CRunningService service(m_source, Bound("GV01", "GV02"));
    ASSERT_TRUE(service.KeepsPublishing(0, 2, 8000)) << service.Err();
    SControlReadBack readBack;
    // A negative exposure means that the camera has not answered yet, so the wait goes on until a
    // value has been read back and not merely until the status is readable.
    ASSERT_TRUE(WaitFor([&] {
        return ReadControlStatus(*service.Status(), 0, readBack) && readBack.nExposureActual >= 0;
    }));
    EXPECT_EQ(readBack.nExposureActual, 37);
    EXPECT_NE(readBack.nFlags & kControlExposureSupported, 0u);

    GError* error = nullptr;
    ArvDevice* device = arv_open_device("Aravis-Fake-GV01", &error); // reads without control
    ASSERT_NE(device, nullptr) << (error ? error->message : "");
    // The service is still running and keeps control meanwhile. The profile value is in
    // milliseconds and this feature in microseconds, so 37 must read as 37000.
    const double exposureUs = arv_device_get_float_feature_value(device, "ExposureTimeAbs", &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_DOUBLE_EQ(exposureUs, 37000.0);
    g_object_unref(device);
}

TEST_F(GenicamService, KilledCameraStopsItsSlotOnlyAndIsLiveAgainWhenItReturns) {
    CRunningService service(m_source, Bound("GV01", "GV02"));
    ASSERT_TRUE(service.KeepsPublishing(0, 2, 8000)) << service.Err();
    ASSERT_TRUE(service.KeepsPublishing(1, 2, 8000)) << service.Err();

    // The process is killed and cannot sign off, so the service has to notice by itself that slot
    // 0 gets no more frames.
    m_cameras.Stop("GV01");
    ASSERT_TRUE(WaitFor([&] { return service.State(0) == ECaptureState::kStopped; }, 5000))
        << service.Err();
    EXPECT_TRUE(service.KeepsPublishing(1, 10)); // the other slot goes on meanwhile
    EXPECT_NE(service.Err().find("slot 0 (Aravis-Fake-GV01) stopped delivering"), std::string::npos)
        << service.Err();

    // Serial and address are the same as before, so the binding GV01 fits again. Nothing in the
    // test reopens the slot; the running service has to do it.
    ASSERT_TRUE(m_cameras.Start("GV01", "127.0.0.1"));
    EXPECT_TRUE(WaitFor([&] { return service.State(0) == ECaptureState::kLive; }, 10000))
        << service.Err();
    // The live state alone could be reported without a new picture, so further frames are asked
    // for.
    EXPECT_TRUE(service.KeepsPublishing(0, 3));
}

TEST_F(GenicamService, EachSoftwareTriggerGivesExactlyOneFrame) {
    SServiceOptions options = Bound("GV01", "GV02");
    // Only slot 0 waits for triggers. Slot 1 runs freely, and its frames show that the service is
    // up before slot 0 is judged.
    options.cameraOptions[0].eTrigger = ETriggerMode::kSoftware;
    CRunningService service(m_source, options);
    ASSERT_TRUE(service.KeepsPublishing(1, 2, 8000)) << service.Err();
    // The camera takes one picture when it opens; then nothing until asked.
    ASSERT_TRUE(WaitFor([&] { return service.Frames(0) == 1; }, 5000)) << service.Err();
    EXPECT_EQ(service.Status()->slotStatus[0].nTriggerMode.load(),
              static_cast<std::uint32_t>(ETriggerMode::kSoftware));
    // Long enough for a freely running camera to deliver more; a count that is still 1 shows that
    // slot 0 really waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(service.Frames(0), 1u);
    EXPECT_EQ(service.State(0), ECaptureState::kLive);
    // The count goes from 1 to 2 and then to 3. The wait for at least `expected` catches a lost
    // trigger, and the exact check after another 300 ms catches a second frame from one trigger.
    for (std::uint64_t expected = 2; expected <= 3; ++expected) {
        ASSERT_TRUE(RequestSoftwareTrigger(0));
        EXPECT_TRUE(WaitFor([&] { return service.Frames(0) >= expected; }, 3000));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(service.Frames(0), expected);
    }
    EXPECT_EQ(service.State(0), ECaptureState::kLive); // a quiet triggered camera is no stall
}

TEST_F(GenicamService, CameraControlledByAnotherProgramIsSaidToBeInUse) {
    GError* error = nullptr;
    // This connection takes control of GV01 and keeps it until the unref at the end, so the open
    // in between has to be refused.
    ArvCamera* holder = arv_camera_new("Aravis-Fake-GV01", &error);
    ASSERT_NE(holder, nullptr) << (error ? error->message : "");
    // Discovery works without control, so a camera that is in use is still listed and can be
    // handed to OpenDevice; only opening it fails.
    CameraDeviceList devices = m_source.ListDevices();
    ASSERT_EQ(devices.size(), 2u);
    CFrameCamera camera(m_source);
    EXPECT_FALSE(camera.OpenDevice(*devices[0], kFrameWidth, kFrameHeight));
    EXPECT_NE(camera.GetLastError().find("in use by another program"), std::string::npos)
        << camera.GetLastError();
    g_object_unref(holder);
}

} // namespace
