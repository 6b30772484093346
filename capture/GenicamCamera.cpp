#include "GenicamCamera.h"

#include "GenicamLock.h"
#include "TriggerRequest.h"

#include <arv.h>
#include <gst/app/gstappsrc.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kFeedingKey = "torvane-genicam-camera";
// Frames Aravis fills ahead of us: enough that one slow conversion loses nothing.
constexpr int kStreamBuffers = 4;
// The free-run limit: the station shows and inspects about 30 frames a second.
constexpr double kFrameRateLimit = 30.0;
// How often the trigger thread looks at its stop flag between requests.
constexpr std::int64_t kTriggerPollNs = 200000000;

std::string TakeMessage(GError*& error, const std::string& fallback) {
    std::string text = error != nullptr && error->message != nullptr ? error->message : fallback;
    g_clear_error(&error);
    return text;
}

bool HasFeature(ArvDevice* device, const char* name) {
    return arv_device_get_feature(device, name) != nullptr;
}

// The slot's trigger: FrameStart on the chosen source, or every trigger off for free run.
bool ApplyTrigger(ArvCamera* camera, ETriggerMode mode, std::string& error) {
    GError* failure = nullptr;
    if (mode == ETriggerMode::kFree) {
        if (HasFeature(arv_camera_get_device(camera), "TriggerMode")) {
            arv_camera_clear_triggers(camera, &failure);
        }
    } else {
        arv_camera_set_trigger(camera, mode == ETriggerMode::kSoftware ? "Software" : "Line0",
                               &failure);
    }
    if (failure != nullptr) {
        error = "cannot set its trigger: " + TakeMessage(failure, "refused");
        return false;
    }
    return true;
}

// Free run only: at most kFrameRateLimit frames a second when the camera has a rate setting.
void LimitFrameRate(ArvCamera* camera) {
    GError* failure = nullptr;
    if (!arv_camera_is_frame_rate_available(camera, &failure)) {
        g_clear_error(&failure);
        return;
    }
    double minimum = 0, maximum = 0;
    arv_camera_get_frame_rate_bounds(camera, &minimum, &maximum, &failure);
    if (failure == nullptr && maximum > 0) {
        arv_camera_set_frame_rate(camera, std::clamp(kFrameRateLimit, minimum, maximum), &failure);
    }
    g_clear_error(&failure);
}

// The camera's own format when the service converts it; else the first convertible one it
// offers (so a camera left in Mono12Packed by another program still shows a picture).
bool ChoosePixels(ArvCamera* camera, EGenicamPixels& pixels, std::string& error) {
    GError* failure = nullptr;
    const ArvPixelFormat current = arv_camera_get_pixel_format(camera, &failure);
    if (failure == nullptr) {
        if (const auto known = GenicamPixelsFromCode(current)) {
            pixels = *known;
            return true;
        }
    }
    g_clear_error(&failure);
    guint count = 0;
    gint64* offered = arv_camera_dup_available_pixel_formats(camera, &count, &failure);
    g_clear_error(&failure);
    for (guint k = 0; offered != nullptr && k < count; ++k) {
        const auto known = GenicamPixelsFromCode(static_cast<std::uint32_t>(offered[k]));
        if (known) {
            arv_camera_set_pixel_format(camera, static_cast<ArvPixelFormat>(offered[k]), &failure);
            if (failure == nullptr) {
                g_free(offered);
                pixels = *known;
                return true;
            }
            g_clear_error(&failure);
        }
    }
    g_free(offered);
    const char* name = arv_camera_get_pixel_format_as_string(camera, nullptr);
    error = std::string("delivers ") + (name != nullptr ? name : "an unknown pixel format") +
            ", which is not taken; set PixelFormat=Mono8, Mono16, RGB8, BGR8 or a Bayer*8 format";
    return false;
}

} // namespace

std::shared_ptr<CGenicamCamera>
CGenicamCamera::Open(const std::string& id, const SCameraOptions& options, std::string& error) {
    std::shared_ptr<CGenicamCamera> camera(new CGenicamCamera());
    if (!camera->Start(id, options, error)) {
        return nullptr;
    }
    return camera;
}

bool CGenicamCamera::Start(const std::string& id, const SCameraOptions& options,
                           std::string& error) {
    GError* failure = nullptr;
    {
        std::lock_guard<std::mutex> guard(GenicamSystemLock());
        m_pCamera = arv_camera_new(id.c_str(), &failure);
    }
    if (m_pCamera == nullptr) {
        error = "cannot reach it: " + TakeMessage(failure, "not found");
        return false;
    }
    ArvDevice* device = arv_camera_get_device(m_pCamera);
    const bool gige = arv_camera_is_gv_device(m_pCamera);
    // GigE Vision gives the control channel to one program at a time; without it every write
    // is ignored and no stream comes.
    if (gige && !arv_gv_device_is_controller(ARV_GV_DEVICE(device))) {
        error = "in use by another program (it holds the camera's control channel)";
        return false;
    }
    // A camera left acquiring by a program that ended without giving it back (killed) may
    // still stream to that program; stopping first makes it take our stream channel.
    arv_camera_stop_acquisition(m_pCamera, &failure);
    g_clear_error(&failure);
    arv_camera_set_acquisition_mode(m_pCamera, ARV_ACQUISITION_MODE_CONTINUOUS, &failure);
    g_clear_error(&failure);
    if (options.eTrigger == ETriggerMode::kFree) {
        LimitFrameRate(m_pCamera);
    }
    if (!ApplyTrigger(m_pCamera, options.eTrigger, error)) {
        return false;
    }
    if (!options.strFeatures.empty()) {
        arv_device_set_features_from_string(device, options.strFeatures.c_str(), &failure);
        if (failure != nullptr) {
            error =
                "cannot set \"" + options.strFeatures + "\": " + TakeMessage(failure, "refused");
            return false;
        }
    }
    if (!ChoosePixels(m_pCamera, m_ePixels, error)) {
        return false;
    }
    gint x = 0, y = 0;
    arv_camera_get_region(m_pCamera, &x, &y, &m_nWidth, &m_nHeight, &failure);
    if (failure != nullptr || m_nWidth <= 0 || m_nHeight <= 0) {
        error = "cannot read its image size: " + TakeMessage(failure, "none");
        return false;
    }
    if (options.eTrigger == ETriggerMode::kFree) {
        m_dFrameRate = arv_camera_get_frame_rate(m_pCamera, &failure);
        g_clear_error(&failure);
    }
    std::string packet;
    if (gige) {
        // The largest packet that reaches us (jumbo frames when the link allows them): fewer
        // packets per frame, less work in the stream thread.
        const guint size = arv_camera_gv_auto_packet_size(m_pCamera, &failure);
        g_clear_error(&failure);
        packet = ", packets of " + std::to_string(size) + " bytes";
    }
    std::fprintf(stderr, "Lensway: %s: %d x %d %s, %s%s\n", id.c_str(), m_nWidth, m_nHeight,
                 DescribeGenicamPixels(m_ePixels).c_str(),
                 options.eTrigger == ETriggerMode::kFree
                     ? (std::to_string(static_cast<int>(m_dFrameRate + 0.5)) + " fps").c_str()
                     : (options.eTrigger == ETriggerMode::kSoftware ? "software trigger"
                                                                    : "trigger on line 0"),
                 packet.c_str());
    std::fflush(stderr);

    m_pStream = arv_camera_create_stream(m_pCamera, nullptr, nullptr, &failure);
    if (m_pStream == nullptr) {
        error = "cannot open its stream: " + TakeMessage(failure, "refused");
        return false;
    }
    if (ARV_IS_GV_STREAM(m_pStream)) {
        // A receive buffer of one whole frame, so a burst is not dropped while the stream
        // thread converts; resend requests for the packets that are lost anyway.
        g_object_set(m_pStream, "socket-buffer", ARV_GV_STREAM_SOCKET_BUFFER_AUTO, "packet-resend",
                     ARV_GV_STREAM_PACKET_RESEND_ALWAYS, nullptr);
    }
    const gint payload = arv_camera_get_payload(m_pCamera, &failure);
    if (failure != nullptr || payload <= 0) {
        error = "cannot read its payload size: " + TakeMessage(failure, "none");
        return false;
    }
    for (int k = 0; k < kStreamBuffers; ++k) {
        arv_stream_push_buffer(m_pStream,
                               arv_buffer_new(static_cast<std::size_t>(payload), nullptr));
    }

    m_pSource = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("appsrc", nullptr)));
    if (m_pSource == nullptr) {
        error = "the GStreamer element appsrc is missing";
        return false;
    }
    int rateNumerator = 0, rateDenominator = 1;
    if (m_dFrameRate > 0) {
        gst_util_double_to_fraction(m_dFrameRate, &rateNumerator, &rateDenominator);
    }
    GstCapsPtr caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", "width",
                                        G_TYPE_INT, m_nWidth, "height", G_TYPE_INT, m_nHeight,
                                        "framerate", GST_TYPE_FRACTION, rateNumerator,
                                        rateDenominator, nullptr));
    // Live, time-stamped on arrival, and never more than two frames queued: the newest win.
    g_object_set(m_pSource, "caps", caps.get(), "is-live", TRUE, "format", GST_FORMAT_TIME,
                 "do-timestamp", TRUE, "max-buffers", static_cast<guint64>(2), "leaky-type",
                 GST_APP_LEAKY_TYPE_DOWNSTREAM, nullptr);
    g_object_set_data(G_OBJECT(m_pSource), kFeedingKey, this);

    g_signal_connect(m_pStream, "new-buffer", G_CALLBACK(&CGenicamCamera::NewBufferThunk), this);
    arv_stream_set_emit_signals(m_pStream, TRUE);
    g_signal_connect(device, "control-lost", G_CALLBACK(&CGenicamCamera::ControlLostThunk), this);
    arv_camera_start_acquisition(m_pCamera, &failure);
    if (failure != nullptr) {
        error = "cannot start its acquisition: " + TakeMessage(failure, "refused");
        return false;
    }
    m_bAcquiring = true;
    if (options.eTrigger == ETriggerMode::kSoftware) {
        FireSoftwareTrigger(); // one picture at once, so the view is not empty until the first part
    }
    if (options.eTrigger == ETriggerMode::kSoftware && options.pTriggerRequest != nullptr) {
        m_pTriggerRequest = options.pTriggerRequest;
        m_triggerThread = std::thread(&CGenicamCamera::RunTriggerRequests, this, m_pTriggerRequest);
    }
    return true;
}

CGenicamCamera::~CGenicamCamera() {
    if (m_triggerThread.joinable()) {
        m_bStopTrigger = true;
        WakeTriggerWaiters(*m_pTriggerRequest);
        m_triggerThread.join();
    }
    if (m_pStream != nullptr) {
        arv_stream_set_emit_signals(m_pStream, FALSE);
    }
    if (m_pCamera != nullptr) {
        ArvDevice* device = arv_camera_get_device(m_pCamera);
        g_signal_handlers_disconnect_by_data(device, this);
        if (m_bAcquiring && !m_bLost) {
            arv_camera_stop_acquisition(m_pCamera, nullptr);
        }
    }
    if (m_pStream != nullptr) {
        g_signal_handlers_disconnect_by_data(m_pStream, this);
        g_object_unref(m_pStream); // ends the stream thread
    }
    if (m_pCamera != nullptr) {
        std::lock_guard<std::mutex> guard(GenicamSystemLock());
        g_object_unref(m_pCamera); // gives the control channel back
    }
    if (m_pSource != nullptr) {
        g_object_set_data(G_OBJECT(m_pSource), kFeedingKey, nullptr);
        gst_object_unref(m_pSource);
    }
}

GstElementPtr CGenicamCamera::MakeSourceElement(const std::shared_ptr<CGenicamCamera>& camera) {
    if (!camera || camera->m_pSource == nullptr) {
        return nullptr;
    }
    GstElementPtr source(GST_ELEMENT(gst_object_ref(camera->m_pSource)));
    AttachSourceSession(source.get(), camera);
    return source;
}

CGenicamCamera* CGenicamCamera::FindFeeding(GstElement* source) {
    return source != nullptr
               ? static_cast<CGenicamCamera*>(g_object_get_data(G_OBJECT(source), kFeedingKey))
               : nullptr;
}

ArvDevice* CGenicamCamera::Device() const {
    return m_pCamera != nullptr ? arv_camera_get_device(m_pCamera) : nullptr;
}

bool CGenicamCamera::FireSoftwareTrigger() {
    GError* failure = nullptr;
    arv_camera_software_trigger(m_pCamera, &failure);
    const bool fired = failure == nullptr;
    g_clear_error(&failure);
    return fired;
}

void CGenicamCamera::NewBufferThunk(ArvStream* /*stream*/, gpointer self) {
    static_cast<CGenicamCamera*>(self)->OnBuffer();
}

void CGenicamCamera::ControlLostThunk(ArvDevice* /*device*/, gpointer self) {
    static_cast<CGenicamCamera*>(self)->OnControlLost();
}

// Stream thread.
void CGenicamCamera::OnBuffer() {
    ArvBuffer* frame = arv_stream_try_pop_buffer(m_pStream);
    if (frame == nullptr) {
        return;
    }
    if (arv_buffer_get_status(frame) == ARV_BUFFER_STATUS_SUCCESS &&
        arv_buffer_get_image_width(frame) == m_nWidth &&
        arv_buffer_get_image_height(frame) == m_nHeight) {
        const auto pixels = GenicamPixelsFromCode(arv_buffer_get_image_pixel_format(frame));
        std::size_t bytes = 0;
        const auto* data = static_cast<const unsigned char*>(arv_buffer_get_data(frame, &bytes));
        const std::size_t outBytes = static_cast<std::size_t>(m_nWidth) * m_nHeight * 3;
        GstBuffer* out = pixels ? gst_buffer_new_allocate(nullptr, outBytes, nullptr) : nullptr;
        GstMapInfo map;
        if (out != nullptr && gst_buffer_map(out, &map, GST_MAP_WRITE)) {
            cv::Mat bgr(m_nHeight, m_nWidth, CV_8UC3, map.data);
            const bool converted = ConvertToBgr(*pixels, data, bytes, m_nWidth, m_nHeight, bgr);
            gst_buffer_unmap(out, &map);
            if (converted) {
                gst_app_src_push_buffer(GST_APP_SRC(m_pSource), out); // takes the buffer
                out = nullptr;
            }
        }
        if (out != nullptr) {
            gst_buffer_unref(out);
        }
    }
    arv_stream_push_buffer(m_pStream, frame);
}

// Heartbeat thread: the camera stopped answering (unplugged, switched off, killed).
void CGenicamCamera::OnControlLost() {
    if (m_bLost.exchange(true)) {
        return;
    }
    GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ,
                                        "the camera stopped answering (control lost)");
    gst_element_post_message(m_pSource,
                             gst_message_new_error(GST_OBJECT(m_pSource), error, nullptr));
    g_error_free(error);
}

// Trigger thread: one TriggerSoftware per change of the request word. Starts from the
// word's value at open, so requests made before the camera was there are not replayed.
void CGenicamCamera::RunTriggerRequests(std::atomic<std::uint32_t>* request) {
    std::uint32_t seen = request->load(std::memory_order_acquire);
    while (!m_bStopTrigger) {
        const std::uint32_t now = WaitForTriggerRequest(*request, seen, kTriggerPollNs);
        if (m_bStopTrigger) {
            break;
        }
        if (now != seen) {
            seen = now;
            if (!m_bLost) {
                FireSoftwareTrigger();
            }
        }
    }
}
