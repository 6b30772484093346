/*
 * Checks CFrameCamera against simulated devices. The tests build a CSimulatedSource, open a device
 * by its index for a 640 x 480 picture and, where it opens, compare what GrabFrame returns with
 * frames rendered afresh. The comparison needs the same SSimulatedOptions and device index as the
 * source, because seed and size decide what is rendered. Unscaled pictures must match a rendering
 * exactly, scaled ones only closely. Refused opens, double closing and reopening are covered as
 * well.
 */
#include "FrameCamera.h"

#include "SimulatedFrames.h"
#include "SimulatedSource.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

SSimulatedOptions Options(int width = 640, int height = 480, std::uint32_t seed = 11) {
    SSimulatedOptions options;
    options.nSeed = seed;
    options.nWidth = width;
    options.nHeight = height;
    return options;
}

// How far `image` is from a rendered frame of device `index` scaled into `picture` of a black
// image: the smallest mean difference per byte over the first renderings; a large value when
// anything outside `picture` is not black.
double DistanceToScaledRendering(const cv::Mat& image, int index, const SSimulatedOptions& options,
                                 const cv::Rect& picture) {
    // Blanking the picture area in a copy leaves only the bands to be tested. reshape(1) is needed
    // because countNonZero takes single-channel images.
    cv::Mat outside = image.clone();
    outside(picture).setTo(cv::Scalar::all(0));
    if (cv::countNonZero(outside.reshape(1)) != 0) {
        return 255.0;
    }
    CSimulatedScene scene(CSimulatedSource::GetSceneKind(index), options.nSeed,
                          cv::Size(options.nWidth, options.nHeight));
    double best = 255.0;
    // The number of the delivered frame is not known here, so 300 renderings are tried and the
    // closest one counts. A frame numbered 300 or later would not be found.
    for (int frame = 0; frame < 300; ++frame) {
        cv::Mat scaled;
        cv::resize(scene.Render(frame), scaled, picture.size(), 0, 0, cv::INTER_LINEAR);
        // NORM_L1 adds up the absolute differences of all bytes, so it is divided by their number.
        // For a picture of 640 x 360 that is 691200, and a result of 1.0 means one level per byte
        // on average.
        best = std::min(best, cv::norm(scaled, image(picture), cv::NORM_L1) /
                                  static_cast<double>(scaled.total() * scaled.elemSize()));
    }
    return best;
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
    // Each picture is turned into its frame number before the next grab, so the test does not
    // depend on how long a grabbed image stays valid.
    const int first = FindRenderedFrame(camera.GrabFrame(), 0, options);
    const int second = FindRenderedFrame(camera.GrabFrame(), 0, options);
    ASSERT_GE(first, 0);
    EXPECT_GT(second, first);
}

TEST(FrameCamera, DeviceOfAnotherSizeIsScaledToTheWantedSizeKeepingItsGeometry) {
    // The picture takes the largest size that fits and is centred. For 1280 x 720 the factor is
    // 640 / 1280 = 0.5, giving 640 x 360 and 120 spare rows, 60 above and 60 below. For 642 x 480
    // the height becomes 478.5, taken as 478, with one black row on each side.
    struct SCase {
        int width, height; // what the device delivers
        cv::Rect picture;  // where its picture lands in the 640 x 480 image; black around it
    } cases[] = {
        {320, 240, {0, 0, 640, 480}},   // 4:3, twice as large
        {800, 600, {0, 0, 640, 480}},   // 4:3, smaller
        {1280, 720, {0, 60, 640, 360}}, // 16:9: bands above and below
        {360, 480, {140, 0, 360, 480}}, // 3:4: bands left and right
        {642, 480, {0, 1, 640, 478}},   // rows of 642 pixels are padded to 1928 bytes
    };
    for (const SCase& c : cases) {
        const SSimulatedOptions options = Options(c.width, c.height);
        CSimulatedSource source(options);
        CFrameCamera camera(source);
        ASSERT_TRUE(camera.OpenCamera(1, 640, 480)) << camera.GetLastError();
        EXPECT_EQ(camera.GetWidth(), 640);
        EXPECT_EQ(camera.GetHeight(), 480);
        const cv::Mat& image = camera.GrabFrame();
        ASSERT_EQ(image.size(), cv::Size(640, 480)) << c.width << " x " << c.height;
        EXPECT_TRUE(image.isContinuous());
        EXPECT_EQ(camera.GetBufferSize(), 921600u);
        // The camera's scaler need not round exactly as cv::resize does, hence a limit instead of
        // equality. A picture in the wrong place leaves non-black bytes in the bands and gives
        // 255.
        EXPECT_LT(DistanceToScaledRendering(image, 1, options, c.picture), 1.0)
            << c.width << " x " << c.height;
    }
}

TEST(FrameCamera, OpenFailsForADeviceThatIsNotThere) {
    CSimulatedSource source(Options());
    CFrameCamera camera(source);
    // -1 and 2 lie just outside the indexes 0 and 1 used elsewhere. The same camera object is
    // tried three times, so a refused open must leave it closed and usable.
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
    // Index 0 exists, so this open fails while the device is set up and not while it is looked up;
    // the error has to name the device's path.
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

    // The other device is opened this time, and its picture is looked up among the renderings of
    // device 1, so a picture left over from device 0 would not do.
    ASSERT_TRUE(camera.OpenCamera(1, 640, 480)) << camera.GetLastError();
    EXPECT_GE(FindRenderedFrame(camera.GrabFrame(), 1, options), 0);
}

} // namespace
