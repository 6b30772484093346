#include "FrameCamera.h"

#include "DeviceSource.h"
#include "FakeDevices.h"

#include <gst/app/gstappsink.h>
#include <gtest/gtest.h>

namespace {

// Whether the image shows the SMPTE colour bars of videotestsrc in `picture` (the seven bars of
// the upper two thirds, each at its place and in its colour) and pure black around it.
::testing::AssertionResult ShowsColourBars(const cv::Mat& image, const cv::Rect& picture) {
    if (image.size() != cv::Size(640, 480) || image.type() != CV_8UC3) {
        return ::testing::AssertionFailure() << "image of " << image.cols << " x " << image.rows;
    }
    const cv::Vec3b bars[] = {{255, 255, 255}, {0, 255, 255}, {255, 255, 0}, {0, 255, 0},
                              {255, 0, 255},   {0, 0, 255},   {255, 0, 0}}; // B G R
    const int tolerance = 48; // JPEG and YUV round trips shift the colours a little
    for (int bar = 0; bar < 7; ++bar) {
        for (int row : {picture.y + picture.height / 8, picture.y + picture.height / 2}) {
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
    cv::Mat outside = image.clone();
    outside(picture).setTo(cv::Scalar::all(0));
    if (cv::countNonZero(outside.reshape(1)) != 0) {
        return ::testing::AssertionFailure() << "not black around the picture";
    }
    return ::testing::AssertionSuccess();
}

TEST(DeviceCamera, EveryCameraFillsTheImageWith640x480BgrOfItsPicture) {
    struct SCase {
        const char* what;
        std::string caps;
        cv::Rect picture; // where the camera's picture lands
    } cases[] = {
        {"YUY2 640 x 480", kFakeCapsYuy2Vga, {0, 0, 640, 480}},
        {"BGR 640 x 480", kFakeCapsBgrVga, {0, 0, 640, 480}},
        {"1280 x 720 only", kFakeCapsYuy2Hd, {0, 60, 640, 360}},
        {"640 x 480 among other sizes",
         std::string(kFakeCapsYuy2Hd) + "; " + kFakeCapsYuy2Vga,
         {0, 0, 640, 480}},
        {"MJPEG 640 x 480 only", kFakeCapsMjpegVga, {0, 0, 640, 480}},
        {"MJPEG 1280 x 720 only", kFakeCapsMjpegHd, {0, 60, 640, 360}},
    };
    for (const SCase& c : cases) {
        CFakeDevices devices;
        devices.SetCameras({{"/dev/fake-video0", "Bench camera", "SN-1", c.caps, ""}});
        CDeviceSource source;
        CFrameCamera camera(source);
        ASSERT_TRUE(camera.OpenCamera(0, 640, 480)) << c.what << ": " << camera.GetLastError();
        EXPECT_EQ(camera.GetWidth(), 640) << c.what;
        EXPECT_EQ(camera.GetHeight(), 480) << c.what;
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
    devices.SetCameras({{"/dev/fake-video10", "B", "", kFakeCapsYuy2Vga, "pattern=blue"},
                        {"/dev/fake-video2", "A", "", kFakeCapsYuy2Hd, "pattern=red"}});
    CDeviceSource source;
    CFrameCamera first(source);
    CFrameCamera second(source);
    ASSERT_TRUE(first.OpenCamera(0, 640, 480)) << first.GetLastError();
    ASSERT_TRUE(second.OpenCamera(1, 640, 480)) << second.GetLastError();
    const cv::Vec3b red = first.GrabFrame().at<cv::Vec3b>(240, 320);
    const cv::Vec3b blue = second.GrabFrame().at<cv::Vec3b>(240, 320);
    EXPECT_GT(red[2], 200);
    EXPECT_LT(red[0], 50);
    EXPECT_GT(blue[0], 200);
    EXPECT_LT(blue[2], 50);
}

// A camera's source element on its own, with an appsink and the bus read by the test.
class CBarePipeline {
public:
    explicit CBarePipeline(const CCameraDevice& device)
        : m_pipeline(AdoptElement(gst_pipeline_new(nullptr))) {
        GstElementPtr source = device.CreateSourceElement();
        GstElementPtr sink = AdoptElement(gst_element_factory_make("appsink", nullptr));
        if (!source || !sink) {
            return;
        }
        g_object_set(sink.get(), "max-buffers", 1u, "drop", TRUE, "sync", FALSE, nullptr);
        gst_bin_add_many(GST_BIN(m_pipeline.get()), source.get(), sink.get(), nullptr);
        if (gst_element_link(source.get(), sink.get())) {
            m_pSink = sink.get();
            gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING);
        }
    }
    ~CBarePipeline() { gst_element_set_state(m_pipeline.get(), GST_STATE_NULL); }

    bool PullFrame(GstClockTime timeout) {
        return m_pSink != nullptr &&
               GstSamplePtr(gst_app_sink_try_pull_sample(GST_APP_SINK(m_pSink), timeout));
    }
    // The text of the first error on the bus within the time-out; empty when none came.
    std::string WaitError(GstClockTime timeout) {
        GstBusPtr bus(gst_element_get_bus(m_pipeline.get()));
        GstMessagePtr message(gst_bus_timed_pop_filtered(bus.get(), timeout, GST_MESSAGE_ERROR));
        if (!message) {
            return std::string();
        }
        GError* raw = nullptr;
        gst_message_parse_error(message.get(), &raw, nullptr);
        GErrorPtr error(raw);
        return error ? error->message : "?";
    }

private:
    GstElementPtr m_pipeline;
    GstElement* m_pSink = nullptr; // owned by m_pipeline
};

TEST(DeviceCamera, AVanishedCameraErrorsOutAndOpensAgainWhenItReturns) {
    CFakeDevices devices;
    devices.SetCameras({{"/dev/fake-video0", "A", "SN-A", kFakeCapsYuy2Vga, ""},
                        {"/dev/fake-video1", "B", "SN-B", kFakeCapsYuy2Vga, ""}});
    CDeviceSource source;
    CameraDeviceList listed = source.ListDevices();
    ASSERT_EQ(listed.size(), 2u);
    CBarePipeline running(*listed[1]);
    ASSERT_TRUE(running.PullFrame(5 * GST_SECOND));

    devices.Unplug("/dev/fake-video1");
    EXPECT_NE(running.WaitError(5 * GST_SECOND).find("/dev/fake-video1 has gone"),
              std::string::npos);
    CFrameCamera camera(source);
    EXPECT_FALSE(camera.OpenCamera(1, 640, 480));
    CBarePipeline stale(*listed[1]); // listed before it vanished
    EXPECT_FALSE(stale.PullFrame(5 * GST_SECOND));
    EXPECT_NE(stale.WaitError(0).find("has gone"), std::string::npos);

    devices.Plug("/dev/fake-video1");
    ASSERT_TRUE(camera.OpenCamera(1, 640, 480)) << camera.GetLastError();
    EXPECT_TRUE(ShowsColourBars(camera.GrabFrame(), cv::Rect(0, 0, 640, 480)));
}

TEST(DeviceCamera, AStalledCameraDeliversNothingWithoutErrorUntilItResumes) {
    CFakeDevices devices;
    devices.SetCameras({{"/dev/fake-video0", "A", "SN-A", kFakeCapsYuy2Vga, ""}});
    CDeviceSource source;
    const CameraDeviceList listed = source.ListDevices();
    ASSERT_EQ(listed.size(), 1u);
    CBarePipeline pipeline(*listed[0]);
    ASSERT_TRUE(pipeline.PullFrame(5 * GST_SECOND));

    devices.SetStalled("/dev/fake-video0", true);
    pipeline.PullFrame(200 * GST_MSECOND); // a frame may have been on its way
    EXPECT_FALSE(pipeline.PullFrame(500 * GST_MSECOND));
    EXPECT_EQ(pipeline.WaitError(0), "");
    EXPECT_EQ(source.ListDevices().size(), 1u);

    devices.SetStalled("/dev/fake-video0", false);
    EXPECT_TRUE(pipeline.PullFrame(5 * GST_SECOND));
}

} // namespace
