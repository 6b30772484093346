#include "FrameCamera.h"

#include "SimulatedFrames.h"
#include "SimulatedSource.h"

#include <gtest/gtest.h>

namespace {

SSimulatedOptions Options(int width = 640, int height = 480, std::uint32_t seed = 11) {
    SSimulatedOptions options;
    options.nSeed = seed;
    options.nWidth = width;
    options.nHeight = height;
    return options;
}

TEST(FrameCamera, SimulatedDevicesDeliverTheirRenderedFramesUnchanged) {
    const SSimulatedOptions options = Options();
    CSimulatedSource source(options);
    for (int index = 0; index < 2; ++index) {
        CFrameCamera camera(source);
        ASSERT_TRUE(camera.OpenCamera(index, 640, 480)) << camera.GetLastError();
        EXPECT_TRUE(camera.IsOpened());
        EXPECT_EQ(camera.GetWidth(), 640);
        EXPECT_EQ(camera.GetHeight(), 480);
        const cv::Mat& image = camera.GrabFrame();
        ASSERT_EQ(image.size(), cv::Size(640, 480));
        EXPECT_EQ(image.type(), CV_8UC3);
        EXPECT_TRUE(image.isContinuous());
        EXPECT_EQ(camera.GetBufferSize(), 921600u);
        // Same bytes as rendered: no channel swap, no row reversal, no scaling on the way.
        EXPECT_GE(FindRenderedFrame(image, index, options), 0) << "device " << index;
    }
}

TEST(FrameCamera, EveryGrabWaitsForANewerFrame) {
    const SSimulatedOptions options = Options();
    CSimulatedSource source(options);
    CFrameCamera camera(source);
    ASSERT_TRUE(camera.OpenCamera(0, 640, 480)) << camera.GetLastError();
    const int first = FindRenderedFrame(camera.GrabFrame(), 0, options);
    const int second = FindRenderedFrame(camera.GrabFrame(), 0, options);
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first);
}

TEST(FrameCamera, DeviceThatDeliversAnotherSizeKeepsItAndTheImageFollows) {
    struct SCase {
        int width, height;
    } cases[] = {{320, 240}, {800, 600}, {642, 480}}; // 642: GStreamer pads each row to 1928 bytes
    for (const SCase& c : cases) {
        const SSimulatedOptions options = Options(c.width, c.height);
        CSimulatedSource source(options);
        CFrameCamera camera(source);
        ASSERT_TRUE(camera.OpenCamera(1, 640, 480)) << camera.GetLastError();
        EXPECT_EQ(camera.GetWidth(), c.width);
        EXPECT_EQ(camera.GetHeight(), c.height);
        const cv::Mat& image = camera.GrabFrame();
        EXPECT_EQ(image.size(), cv::Size(c.width, c.height));
        EXPECT_TRUE(image.isContinuous());
        EXPECT_EQ(camera.GetBufferSize(), static_cast<std::size_t>(c.width * c.height * 3));
        EXPECT_GE(FindRenderedFrame(image, 1, options), 0) << c.width << " x " << c.height;
    }
}

TEST(FrameCamera, OpenFailsForADeviceThatIsNotThere) {
    CSimulatedSource source(Options());
    CFrameCamera camera(source);
    for (int index : {-1, 2, 99}) {
        EXPECT_FALSE(camera.OpenCamera(index, 640, 480)) << index;
        EXPECT_FALSE(camera.IsOpened());
        EXPECT_NE(camera.GetLastError().find(std::to_string(index)), std::string::npos)
            << camera.GetLastError();
        EXPECT_TRUE(camera.GrabFrame().empty()); // returns at once, no wait
    }
}

TEST(FrameCamera, OpenFailsWhenTheDeviceCannotMakeItsSource) {
    SSimulatedOptions options = Options();
    options.nFramesPerSecond = 0; // a device that cannot be set up
    CSimulatedSource source(options);
    CFrameCamera camera(source);
    EXPECT_FALSE(camera.OpenCamera(0, 640, 480));
    EXPECT_NE(camera.GetLastError().find("simulated:0"), std::string::npos)
        << camera.GetLastError();
}

TEST(FrameCamera, CloseReleasesEverythingAndTheCameraOpensAgain) {
    const SSimulatedOptions options = Options();
    CSimulatedSource source(options);
    CFrameCamera camera(source);
    ASSERT_TRUE(camera.OpenCamera(0, 640, 480));
    camera.GrabFrame();
    camera.CloseCamera();
    camera.CloseCamera();
    EXPECT_FALSE(camera.IsOpened());
    EXPECT_EQ(camera.GetWidth(), 0);
    EXPECT_EQ(camera.GetHeight(), 0);
    EXPECT_EQ(camera.GetBufferSize(), 0u);
    EXPECT_TRUE(camera.GrabFrame().empty());

    ASSERT_TRUE(camera.OpenCamera(1, 640, 480)) << camera.GetLastError();
    EXPECT_GE(FindRenderedFrame(camera.GrabFrame(), 1, options), 0);
}

} // namespace
