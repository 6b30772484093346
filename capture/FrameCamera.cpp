/*
 * Runs one camera through a GStreamer pipeline ending in an appsink and copies pulled BGR frames
 * into an image the object owns. OpenDevice builds and starts the pipeline and succeeds only after
 * a first sample has arrived. GrabFrame then loops over WaitFrame, which pulls a sample and hands
 * it to CopySample. Errors and the end of the stream arrive through OnBusMessage and are stored
 * under m_errorLock, where GetStopReason finds them. CloseCamera resets all of this before an
 * open, after a failure and on destruction.
 */
#include "FrameCamera.h"

#include "FramePartMeta.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gst/app/gstappsink.h>
#include <gst/video/video.h>
#include <thread>
#include <vector>

namespace {

// How long OpenCamera waits for the first frame, which also tells the connected size.
constexpr GstClockTime kFirstFrameTimeout = 5 * GST_SECOND;
constexpr std::chrono::milliseconds kGrabPollInterval(100);

GstElementPtr MakeElement(const char* factory) {
    return AdoptElement(gst_element_factory_make(factory, nullptr));
}

// Size and rate on the source element's output, i.e. what the device delivers before any
// conversion or scaling. Raw and compressed caps both carry width, height and framerate.
SStreamFormat ReadSourceFormat(GstElement* source) {
    SStreamFormat format;
    if (source == nullptr) {
        return format;
    }
    GstPadPtr pad(gst_element_get_static_pad(source, "src"));
    if (!pad) {
        GstIterator* pads = gst_element_iterate_src_pads(source);
        GValue item = G_VALUE_INIT;
        if (gst_iterator_next(pads, &item) == GST_ITERATOR_OK) {
            pad.reset(GST_PAD(g_value_dup_object(&item)));
        }
        g_value_unset(&item);
        gst_iterator_free(pads);
    }
    // Current caps exist only once the pad has negotiated, which is why OpenDevice calls this
    // after the first frame. Without them the default format is returned.
    GstCapsPtr caps(pad ? gst_pad_get_current_caps(pad.get()) : nullptr);
    if (!caps || gst_caps_get_size(caps.get()) == 0) {
        return format;
    }
    const GstStructure* structure = gst_caps_get_structure(caps.get(), 0);
    int width = 0, height = 0, numerator = 0, denominator = 1;
    if (gst_structure_get_int(structure, "width", &width) &&
        gst_structure_get_int(structure, "height", &height) && width > 0 && height > 0) {
        format.nWidth = width;
        format.nHeight = height;
    }
    // A numerator of 0 is accepted because GStreamer writes a variable frame rate as 0/1.
    if (gst_structure_get_fraction(structure, "framerate", &numerator, &denominator) &&
        numerator >= 0 && denominator > 0) {
        format.nRateNumerator = numerator;
        format.nRateDenominator = denominator;
    }
    return format;
}

} // namespace

CFrameCamera::CFrameCamera(CCameraSource& source) : m_source(source) {
    gst_init(nullptr, nullptr);
}

CFrameCamera::~CFrameCamera() {
    CloseCamera();
}

// Closes first and stores the reason afterwards; the false result lets callers return the call
// directly. CloseCamera wipes the pipeline's error text, so callers fetch it before they come
// here.
bool CFrameCamera::Fail(const std::string& reason) {
    CloseCamera();
    m_strLastError = reason;
    return false;
}

bool CFrameCamera::OpenCamera(int index, int width, int height) {
    m_nIndex = index;
    const CameraDeviceList devices = m_source.ListDevices();
    if (index < 0 || static_cast<std::size_t>(index) >= devices.size()) {
        return Fail("there is no video device at position " + std::to_string(index));
    }
    return OpenDevice(*devices[static_cast<std::size_t>(index)], width, height);
}

bool CFrameCamera::OpenDevice(const CCameraDevice& device, int width, int height) {
    CloseCamera();
    m_strLastError.clear();

    GstElementPtr source = device.CreateSourceElement();
    if (!source) {
        return Fail("cannot make the source element of " + device.GetName());
    }

    // The format request. A device that offers the wanted size in a raw format is asked for it
    // directly, so nothing is scaled on the way. Any other device delivers what it likes and
    // videoscale brings the picture to the wanted size keeping its geometry (square pixels):
    // black borders fill the rest, e.g. 1280 x 720 lands as 640 x 360 between two bands. A
    // device that offers no raw format but JPEG (MJPEG-only cameras) is decoded by jpegdec.
    const GstCapsPtr offered = device.GetCaps();
    GstCapsPtr raw(gst_caps_new_empty_simple("video/x-raw"));
    GstCapsPtr jpeg(gst_caps_new_empty_simple("image/jpeg"));
    // Decoding is chosen only when the device's caps exclude raw video and include JPEG. A device
    // that offers both is used raw, and so is one whose caps are null.
    const bool decode = offered && !gst_caps_can_intersect(offered.get(), raw.get()) &&
                        gst_caps_can_intersect(offered.get(), jpeg.get());
    GstCapsPtr request = decode ? std::move(jpeg) : std::move(raw);
    GstCapsPtr bgr(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr));
    if (width > 0 && height > 0) {
        GstCapsPtr sized(gst_caps_copy(request.get()));
        gst_caps_set_simple(sized.get(), "width", G_TYPE_INT, width, "height", G_TYPE_INT, height,
                            nullptr);
        // A size the device does not offer would make negotiation fail, so it enters the request
        // only if the caps overlap. With 640 x 480 wanted and only 1280 x 720 offered, the request
        // stays without a size and only the BGR filter behind videoscale asks for 640 x 480.
        if (offered && gst_caps_can_intersect(offered.get(), sized.get())) {
            request = std::move(sized);
        }
        // The pixel aspect ratio is fixed as well; otherwise the size could be reached by changing
        // the pixel shape instead of adding borders.
        gst_caps_set_simple(bgr.get(), "width", G_TYPE_INT, width, "height", G_TYPE_INT, height,
                            "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
    }

    GstElementPtr requestFilter = MakeElement("capsfilter");
    GstElementPtr decoder = decode ? MakeElement("jpegdec") : nullptr;
    GstElementPtr convert = MakeElement("videoconvert");
    GstElementPtr scale = MakeElement("videoscale");
    GstElementPtr bgrFilter = MakeElement("capsfilter");
    GstElementPtr sink = MakeElement("appsink");
    GstElementPtr pipeline = AdoptElement(gst_pipeline_new(nullptr));
    if (!requestFilter || (decode && !decoder) || !convert || !scale || !bgrFilter || !sink ||
        !pipeline) {
        return Fail(std::string("a GStreamer element is missing (capsfilter, ") +
                    (decode ? "jpegdec, " : "") + "videoconvert, videoscale, appsink)");
    }
    g_object_set(requestFilter.get(), "caps", request.get(), nullptr);
    g_object_set(bgrFilter.get(), "caps", bgr.get(), nullptr);
    // Keep only the newest sample; the sink never waits on the clock.
    g_object_set(sink.get(), "max-buffers", 1u, "drop", TRUE, "sync", FALSE, "emit-signals", FALSE,
                 "enable-last-sample", FALSE, nullptr);

    std::vector<GstElement*> chain = {source.get(), requestFilter.get()};
    if (decoder) {
        chain.push_back(decoder.get());
    }
    chain.insert(chain.end(), {convert.get(), scale.get(), bgrFilter.get(), sink.get()});
    bool linked = true;
    for (std::size_t k = 0; k < chain.size(); ++k) {
        gst_bin_add(GST_BIN(pipeline.get()), chain[k]); // the pipeline takes its own reference
        // Each element is added before it is linked to its predecessor, because both must already
        // sit in the same bin.
        linked = linked && (k == 0 || gst_element_link(chain[k - 1], chain[k]));
    }
    if (!linked) {
        return Fail("cannot link the pipeline of " + device.GetName());
    }
    {
        GstBusPtr bus(gst_element_get_bus(pipeline.get()));
        // Installed before the pipeline starts, so that an error raised during start-up is already
        // kept for the failure texts below. The handler holds a raw pointer to this object until
        // CloseCamera removes it.
        gst_bus_set_sync_handler(bus.get(), &CFrameCamera::OnBusMessage, this, nullptr);
    }
    // Borrowed pointers: the pipeline keeps both elements alive after the local smart pointers
    // end, so they are valid only as long as m_pipeline is.
    m_pSource = source.get();
    m_pSink = sink.get();
    m_pipeline = std::move(pipeline);

    if (gst_element_set_state(m_pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        const std::string error = TakePipelineError();
        return Fail("cannot start " + device.GetName() + (error.empty() ? "" : ": " + error));
    }
    // This sample proves that the device delivers and gives the size. It is not copied, so the
    // image stays empty until WaitFrame or GrabFrame gets a later one.
    GstSamplePtr first(gst_app_sink_try_pull_sample(GST_APP_SINK(m_pSink), kFirstFrameTimeout));
    GstVideoInfo info;
    if (!first || gst_sample_get_caps(first.get()) == nullptr ||
        !gst_video_info_from_caps(&info, gst_sample_get_caps(first.get()))) {
        const std::string error = TakePipelineError();
        return Fail(device.GetName() + " delivers no frame" + (error.empty() ? "" : ": " + error));
    }
    m_nWidth = GST_VIDEO_INFO_WIDTH(&info);
    m_nHeight = GST_VIDEO_INFO_HEIGHT(&info);
    m_sourceFormat = ReadSourceFormat(m_pSource);
    m_bOpened = true;
    return true;
}

// Blocks until a frame has been copied; only a camera that is not open returns at once, with an
// empty image. The reference is to the object's own image, which the next frame overwrites, so a
// caller who needs the pixels longer has to clone them.
const cv::Mat& CFrameCamera::GrabFrame() {
    if (!m_bOpened) {
        return m_image;
    }
    for (;;) {
        const EFrameWait result = WaitFrame(kGrabPollInterval);
        if (result == EFrameWait::kFrame) {
            return m_image;
        }
        if (result == EFrameWait::kStopped) {
            const std::string reason = GetStopReason();
            if (!reason.empty() && !m_bErrorReported) {
                std::fprintf(stderr, "Lensway: camera #%d stopped delivering: %s\n", m_nIndex,
                             reason.c_str());
                std::fflush(stderr);
                m_bErrorReported = true;
            }
            if (gst_app_sink_is_eos(GST_APP_SINK(m_pSink))) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100)); // pull returns at once
            }
        }
    }
}

EFrameWait CFrameCamera::WaitFrame(std::chrono::milliseconds timeout) {
    if (!m_bOpened) {
        return EFrameWait::kStopped;
    }
    // Negative timeouts become 0, since the cast to the unsigned GstClockTime would turn them into
    // an enormous wait. A timeout of 100 ms gives 100,000,000 ns.
    const auto wait =
        static_cast<GstClockTime>(std::max<std::int64_t>(0, timeout.count())) * GST_MSECOND;
    GstSamplePtr sample(gst_app_sink_try_pull_sample(GST_APP_SINK(m_pSink), wait));
    if (sample && CopySample(sample.get())) {
        return EFrameWait::kFrame;
    }
    // The stop reason is looked at only after the pull, so a sample still held by the sink is
    // delivered even when an error is already recorded. A sample that cannot be copied counts as
    // no frame.
    return GetStopReason().empty() ? EFrameWait::kNoFrame : EFrameWait::kStopped;
}

std::string CFrameCamera::GetStopReason() {
    if (!m_bOpened) {
        return "not opened";
    }
    const std::string error = TakePipelineError();
    if (!error.empty()) {
        return error;
    }
    // Locked only after TakePipelineError has released the mutex, because one thread must not lock
    // a std::mutex twice.
    std::lock_guard<std::mutex> guard(m_errorLock);
    if (m_bEndOfStream || gst_app_sink_is_eos(GST_APP_SINK(m_pSink))) {
        return "end of stream";
    }
    return std::string();
}

bool CFrameCamera::CopySample(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (caps == nullptr || buffer == nullptr || !gst_video_info_from_caps(&info, caps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGR) {
        return false;
    }
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        return false;
    }
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);
    // The pixel buffer is reused while the size stays the same, so a Mat that shares it sees the
    // new frame too.
    if (bytes != m_nBufferSize || m_image.cols != width || m_image.rows != height) {
        m_image.release();
        m_image.create(height, width, CV_8UC3);
        m_nBufferSize = bytes;
    }
    m_nWidth = width;
    m_nHeight = height;
    const auto* pixels = static_cast<const unsigned char*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    const auto stride = static_cast<std::size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0));
    // GStreamer may pad rows. A BGR row of 638 pixels holds 1914 bytes but usually has a stride of
    // 1916, so it is copied row by row to leave the padding out. At 640 pixels both are 1920, and
    // one copy is enough because a newly created Mat has no gaps.
    if (stride == rowBytes) {
        std::memcpy(m_image.data, pixels, bytes);
    } else {
        for (int row = 0; row < height; ++row) {
            std::memcpy(m_image.ptr(row), pixels + stride * static_cast<std::size_t>(row),
                        rowBytes);
        }
    }
    gst_video_frame_unmap(&frame);
    m_nPartNumber = ReadPartNumber(buffer);
    return true;
}

void CFrameCamera::CloseCamera() {
    if (m_pipeline) {
        // Stopping comes first: in the NULL state the streaming threads have ended, so the handler
        // that points to this object can be removed and the pipeline released.
        gst_element_set_state(m_pipeline.get(), GST_STATE_NULL);
        GstBusPtr bus(gst_element_get_bus(m_pipeline.get()));
        gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
        m_pipeline.reset();
    }
    m_pSource = nullptr;
    m_pSink = nullptr;
    m_sourceFormat = SStreamFormat();
    m_image.release();
    m_bOpened = false;
    m_nWidth = 0;
    m_nHeight = 0;
    m_nBufferSize = 0;
    m_nPartNumber = 0;
    std::lock_guard<std::mutex> guard(m_errorLock);
    m_strPipelineError.clear();
    m_bEndOfStream = false;
    m_bErrorReported = false;
}

std::string CFrameCamera::TakePipelineError() {
    // Hands out a copy and leaves the stored error in place, so a stopped camera keeps giving the
    // same reason until it is closed.
    std::lock_guard<std::mutex> guard(m_errorLock);
    return m_strPipelineError;
}

// Nothing else reads the pipeline's bus: every message is dropped here so none pile up; the
// first error and the end of the stream are kept, they tell that the camera stopped.
GstBusSyncReply CFrameCamera::OnBusMessage(GstBus* /*bus*/, GstMessage* message, gpointer data) {
    // A sync handler runs in the thread that posts the message, which may be a streaming thread,
    // so the writes below take m_errorLock.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
        auto* camera = static_cast<CFrameCamera*>(data);
        std::lock_guard<std::mutex> guard(camera->m_errorLock);
        camera->m_bEndOfStream = true;
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* raw = nullptr;
        gst_message_parse_error(message, &raw, nullptr);
        GErrorPtr error(raw);
        auto* camera = static_cast<CFrameCamera*>(data);
        std::lock_guard<std::mutex> guard(camera->m_errorLock);
        if (camera->m_strPipelineError.empty()) {
            camera->m_strPipelineError = error && error->message ? error->message : "unknown error";
        }
    }
    return GST_BUS_DROP;
}
