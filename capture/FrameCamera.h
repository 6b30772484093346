#pragma once
// One camera of the capture service: a GStreamer pipeline from the device's source element
// through videoconvert and videoscale to BGR caps and an appsink that keeps only the newest
// sample, and the OpenCV image that the newest sample is copied into.
//
// One thread uses a camera object; GStreamer runs its own streaming threads behind it.
#include "CameraSource.h"

#include <mutex>
#include <opencv2/core.hpp>
#include <string>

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

    // Waits for one new frame and returns the camera's image: 8 bits, 3 channels, B G R, rows
    // top first, packed, of the connected size. The image stays owned by the camera and is
    // overwritten by the next call. Waits for ever when the camera stops delivering (a
    // pipeline error is noted once on standard error). Empty image when not opened.
    const cv::Mat& GrabFrame();

    // Stops the pipeline and releases it and the image. Harmless when not opened.
    void CloseCamera();

    bool IsOpened() const { return m_bOpened; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Bytes of the last grabbed frame (width x height x 3); 0 before the first grab.
    std::size_t GetBufferSize() const { return m_nBufferSize; }
    const std::string& GetLastError() const { return m_strLastError; }

private:
    bool Fail(const std::string& reason);
    bool CopySample(GstSample* sample);
    std::string TakePipelineError();
    static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer data);

    CCameraSource& m_source;
    GstElementPtr m_pipeline;
    GstElement* m_pSink = nullptr; // owned by m_pipeline
    cv::Mat m_image;
    bool m_bOpened = false;
    int m_nIndex = -1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    std::size_t m_nBufferSize = 0;
    std::string m_strLastError;

    std::mutex m_errorLock; // the bus handler runs on streaming threads
    std::string m_strPipelineError;
    bool m_bErrorReported = false;
};
