/*
 * Runs CFrameCamera on a CDeviceSource whose cameras are test devices, and checks the picture, the
 * order of the cameras and what happens when one vanishes or stalls. Each test sets up its
 * CFakeDevices first, then opens a camera by its index in the source's list and grabs or waits for
 * frames. Whatever size or format the device delivers, the image handed out has to be 640 x 480
 * BGR, with black borders where the shape does not fit.
 */
#include "FrameCamera.h"

#include "DeviceSource.h"
#include "FakeDevices.h"

#include <gtest/gtest.h>

namespace {

// Whether the image shows the SMPTE colour bars of videotestsrc in `picture` (the seven bars of
// the upper two thirds, each at its place and in its colour) and pure black around it.
::testing::AssertionResult ShowsColourBars(const cv::Mat& image, const cv::Rect& picture) {
    // Comes first, because the pixel access below relies on this type and size.
    if (image.size() != cv::Size(640, 480) || image.type() != CV_8UC3) {
        return ::testing::AssertionFailure() << "image of " << image.cols << " x " << image.rows;
    }
    const cv::Vec3b bars[] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                              {255, 0, 255},   {0, 0, 255},   {255, 0, 0}}; // B G R
    const int tolerance = 48; // JPEG and YUV round trips shift the colours a little
    for (int bar = 0; bar < 7; ++bar) {
        // Two rows inside the upper two thirds: for a picture 480 high these are 60 and 240, and
        // the bars end at 320.
        for (int row : {picture.y + picture.height / 8, picture.y + picture.height / 2}) {
            // The middle of the bar, an odd number of fourteenths of the width: at 640 wide, bar 0
            // is read at column 45 and bar 6 at 594, well away from the edges where colours blend.
            const int column = picture.x + picture.width * (2 * bar + 1) / 14;
            const cv::Vec3b pixel = image.at<cv::Vec3b>(row, column);
            for (int channel = 0; channel < 3; ++channel) {
                if (std::abs(pixel[channel] - bars[bar][channel]) > tolerance) {
                    return ::testing::AssertionFailure() << "bar " << bar << " at " << column << ","
                                                         << row << " is " << cv::Mat(pixel).t();
                }
            }
        }
    }
    // Blackens the picture in a copy, so the camera's image stays as it is and whatever is left
    // must come from the border. A picture that fills the image leaves no border to check.
    cv::Mat outside = image.clone();
    outside(picture).setTo(cv::Scalar::all(0));
    // countNonZero accepts a single channel only, so the three channels are laid out as one.
    if (cv::countNonZero(outside.reshape(1)) != 0) {
        return ::testing::AssertionFailure() << "not black around the picture";
    }
    return ::testing::AssertionSuccess();
}

TEST(DeviceCamera, EveryCameraFillsTheImageWith640x480BgrOfItsPicture) {
    // A 1280 x 720 picture is halved to 640 x 360 and centred, which leaves (480 - 360) / 2 = 60
    // black rows above and below. A camera that also offers 640 x 480 is asked for that size and
    // needs no border.
    struct SCase {
        const char* what;
        std::string caps;
        cv::Size delivered; // what the camera is asked for
        cv::Rect picture;   // where its picture lands
    } cases[] = {
        {"YUY2 640 x 480", kFakeCapsYuy2Vga, {640, 480}, {0, 0, 640, 480}},
        {"BGR 640 x 480", kFakeCapsBgrVga, {640, 480}, {0, 0, 640, 480}},
        {"1280 x 720 only", kFakeCapsYuy2Hd, {1280, 720}, {0, 60, 640, 360}},
        {"640 x 480 among other sizes",
         std::string(kFakeCapsYuy2Hd) + "; " + kFakeCapsYuy2Vga,
         {640, 480},
         {0, 0, 640, 480}},
        {"MJPEG 640 x 480 only", kFakeCapsMjpegVga, {640, 480}, {0, 0, 640, 480}},
        {"MJPEG 1280 x 720 only", kFakeCapsMjpegHd, {1280, 720}, {0, 60, 640, 360}},
    };
    for (const SCase& c : cases) {
        CFakeDevices devices;
        devices.SetCameras({{"/dev/fake-video0", "Bench camera", "SN-1", c.caps, ""}});
        CDeviceSource source;
        CFrameCamera camera(source);
        ASSERT_TRUE(camera.OpenCamera(0, 640, 480)) << c.what << ": " << camera.GetLastError();
        EXPECT_EQ(camera.GetWidth(), 640) << c.what;
        EXPECT_EQ(camera.GetHeight(), 480) << c.what;
        // The source format is what the device delivers, while GetWidth and GetHeight above
        // describe the finished image.
        EXPECT_EQ(cv::Size(camera.GetSourceFormat().nWidth, camera.GetSourceFormat().nHeight),
                  c.delivered)
            << c.what;
        // The second grab shows that later frames keep the layout and the buffer size: 640 * 480 *
        // 3 = 921600.
        for (int grab = 0; grab < 2; ++grab) {
            const cv::Mat& image = camera.GrabFrame();
            EXPECT_TRUE(image.isContinuous());
            EXPECT_EQ(camera.GetBufferSize(), 921600u) << c.what;
            EXPECT_TRUE(ShowsColourBars(image, c.picture)) << c.what;
        }
    }
}

TEST(DeviceCamera, TwoCamerasOpenInPathOrderEachWithItsOwnPicture) {
    CFakeDevices devices;
    // Given in the reverse of path order: video2 sorts before video10, so index 0 must be the red
    // camera and index 1 the blue one.
    devices.SetCameras({{"/dev/fake-video10", "B", "", kFakeCapsYuy2Vga, "pattern=blue"},
                        {"/dev/fake-video2", "A", "", kFakeCapsYuy2Hd, "pattern=red"}});
    CDeviceSource source;
    CFrameCamera first(source);
    CFrameCamera second(source);
    ASSERT_TRUE(first.OpenCamera(0, 640, 480)) << first.GetLastError();
    ASSERT_TRUE(second.OpenCamera(1, 640, 480)) << second.GetLastError();
    // The centre lies inside the picture for both cameras, even with the 60 black rows of the 1280
    // x 720 one. Red is channel 2 and blue channel 0.
    const cv::Vec3b red = first.GrabFrame().at<cv::Vec3b>(240, 320);
    const cv::Vec3b blue = second.GrabFrame().at<cv::Vec3b>(240, 320);
    EXPECT_GT(red[2], 200);
    EXPECT_LT(red[0], 50);
    EXPECT_GT(blue[0], 200);
    EXPECT_LT(blue[2], 50);
}

// Waits until the camera reports something other than a frame (frames on their way when the
// camera changed come first); kFrame when it keeps delivering.
EFrameWait WaitPastFrames(CFrameCamera& camera) {
    EFrameWait result = EFrameWait::kFrame;
    // Each frame uses up one of 100 tries, so a camera that keeps delivering cannot hold the test
    // for ever.
    for (int k = 0; k < 100 && result == EFrameWait::kFrame; ++k) {
        result = camera.WaitFrame(std::chrono::milliseconds(200));
    }
    return result;
}

TEST(DeviceCamera, AVanishedCameraStopsWithAReasonAndOpensAgainWhenItReturns) {
    CFakeDevices devices;
    devices.SetCameras({{"/dev/fake-video0", "A", "SN-A", kFakeCapsYuy2Vga, ""},
                        {"/dev/fake-video1", "B", "SN-B", kFakeCapsYuy2Vga, ""}});
    CDeviceSource source;
    // Kept from before the camera is unplugged, to try opening a device that is no longer there.
    const CameraDeviceList listed = source.ListDevices();
    ASSERT_EQ(listed.size(), 2u);
    CFrameCamera camera(source);
    ASSERT_TRUE(camera.OpenCamera(1, 640, 480)) << camera.GetLastError();
    // Proves that the camera was delivering, so the stop below comes from unplugging it.
    ASSERT_EQ(camera.WaitFrame(std::chrono::seconds(5)), EFrameWait::kFrame);

    devices.Unplug("/dev/fake-video1");
    EXPECT_EQ(WaitPastFrames(camera), EFrameWait::kStopped);
    EXPECT_NE(camera.GetStopReason().find("/dev/fake-video1 has gone"), std::string::npos)
        << camera.GetStopReason();
    CFrameCamera again(source);
    // Only one device is left in the list, so index 1 is out of range. The next line passes the
    // old entry directly and gets past that check to the missing device itself.
    EXPECT_FALSE(again.OpenCamera(1, 640, 480));          // no longer listed
    EXPECT_FALSE(again.OpenDevice(*listed[1], 640, 480)); // listed before it vanished
    EXPECT_NE(again.GetLastError().find("has gone"), std::string::npos) << again.GetLastError();

    devices.Plug("/dev/fake-video1");
    // The same camera object opens again without being replaced, and the returned device has index
    // 1 as before.
    ASSERT_TRUE(camera.OpenCamera(1, 640, 480)) << camera.GetLastError();
    EXPECT_TRUE(ShowsColourBars(camera.GrabFrame(), cv::Rect(0, 0, 640, 480)));
}

TEST(DeviceCamera, AStalledCameraDeliversNothingWithoutErrorUntilItResumes) {
    CFakeDevices devices;
    devices.SetCameras({{"/dev/fake-video0", "A", "SN-A", kFakeCapsYuy2Vga, ""}});
    CDeviceSource source;
    CFrameCamera camera(source);
    ASSERT_TRUE(camera.OpenCamera(0, 640, 480)) << camera.GetLastError();

    devices.SetStalled("/dev/fake-video0", true);
    // Frames already on their way are used up first; then the wait runs out without counting as a
    // stop.
    EXPECT_EQ(WaitPastFrames(camera), EFrameWait::kNoFrame);
    EXPECT_EQ(camera.WaitFrame(std::chrono::milliseconds(300)), EFrameWait::kNoFrame);
    EXPECT_EQ(camera.GetStopReason(), "");
    // The device is still listed, which sets a stalled camera apart from one that has vanished.
    EXPECT_EQ(source.ListDevices().size(), 1u);

    devices.SetStalled("/dev/fake-video0", false);
    // Frames come again without opening the camera anew.
    EXPECT_EQ(camera.WaitFrame(std::chrono::seconds(5)), EFrameWait::kFrame);
}

} // namespace
