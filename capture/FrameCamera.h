#pragma once
// One camera of the capture service: a GStreamer pipeline from the device's source element
// through videoconvert and videoscale to BGR caps and an appsink that keeps only the newest
// sample, and the OpenCV image that the newest sample is copied into.
//
// One thread uses a camera object; GStreamer runs its own streaming threads behind it.
#include "CameraSource.h"

#include <chrono>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>

// What the device delivers on its own output (before conversion and scaling): 0 x 0 and a
// rate of 0/1 when it does not say.
struct SStreamFormat {
    int nWidth = 0;
    int nHeight = 0;
    int nRateNumerator = 0;
    int nRateDenominator = 1;
};

enum class EFrameWait {
    kFrame,   // a new frame is in the image
    kNoFrame, // none arrived within the time-out; the pipeline reports nothing wrong
    kStopped, // the pipeline reported an error or the end of its stream, or it is not opened
};

class CFrameCamera {
public:
    // The source is used during OpenCamera only; it need not outlive the camera.
    explicit CFrameCamera(CCameraSource& source);
    ~CFrameCamera();
    CFrameCamera(const CFrameCamera&) = delete;
    CFrameCamera& operator=(const CFrameCamera&) = delete;

    // Binds the device at position `index` of the source's list and starts its pipeline.
    // The image is width x height whatever the device delivers: a device that lists that size
    // among its raw formats is asked for it, any other is scaled keeping its geometry (black
    // borders fill the rest), a device that offers only JPEG is decoded first. With a width or
    // height of 0 the image keeps the device's size. Returns true when the first frame has
    // arrived (within a few seconds); GetLastError says why not.
    bool OpenCamera(int index, int width, int height);
    // The same for a device taken from the source's list by the caller (the list may change
    // between two listings, so a caller that chose a device opens that one).
    bool OpenDevice(const CCameraDevice& device, int width, int height);

    // Waits for one new frame and returns the camera's image: 8 bits, 3 channels, B G R, rows
    // top first, packed, of the connected size. The image stays owned by the camera and is
    // overwritten by the next call. Waits for ever when the camera stops delivering (a
    // pipeline error is noted once on standard error). Empty image when not opened.
    const cv::Mat& GrabFrame();

    // Waits at most `timeout` for a new frame; on kFrame, GetImage() holds it. Never blocks
    // longer than the time-out, so a caller can notice a camera that went quiet.
    EFrameWait WaitFrame(std::chrono::milliseconds timeout);
    const cv::Mat& GetImage() const { return m_image; }
    // Why the camera stopped delivering (pipeline error text, "end of stream"); empty while it
    // reports nothing wrong.
    std::string GetStopReason();
    // The device's own format, read once the first frame has arrived.
    const SStreamFormat& GetSourceFormat() const { return m_sourceFormat; }

    // Stops the pipeline and releases it and the image. Harmless when not opened.
    void CloseCamera();

    bool IsOpened() const { return m_bOpened; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Bytes of the last grabbed frame (width x height x 3); 0 before the first grab.
    std::size_t GetBufferSize() const { return m_nBufferSize; }
    // The simulated part the last grabbed frame shows (1 = first), 0 for a real camera's.
    std::int64_t GetPartNumber() const { return m_nPartNumber; }
    const std::string& GetLastError() const { return m_strLastError; }
    // The pipeline's source element while opened (owned by the pipeline), else nullptr: the
    // device's controls are reached through it.
    GstElement* GetSourceElement() const { return m_pSource; }

private:
    bool Fail(const std::string& reason);
    bool CopySample(GstSample* sample);
    std::string TakePipelineError();
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer data);

    CCameraSource& m_source;
    GstElementPtr m_pipeline;
    GstElement* m_pSource = nullptr; // owned by m_pipeline
    GstElement* m_pSink = nullptr;   // owned by m_pipeline
    SStreamFormat m_sourceFormat;
    cv::Mat m_image;
    bool m_bOpened = false;
    int m_nIndex = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::size_t m_nBufferSize = 0;
    std::int64_t m_nPartNumber = 0;
    std::string m_strLastError;

    std::mutex m_errorLock; // the bus handler runs on streaming threads
    std::string m_strPipelineError;
    bool m_bEndOfStream = false;
    bool m_bErrorReported = false;
};
