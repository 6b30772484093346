#include "SimulatedSource.h"

#include "FramePartMeta.h"
#include "SimulatedExposure.h"
#include "SimulatedTruthLog.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>
#include <opencv2/imgcodecs.hpp>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often a stall file is read again, and how long a stalled device sleeps between looks.
constexpr auto kStallRecheck = std::chrono::milliseconds(200);
constexpr auto kStallNap = std::chrono::milliseconds(50);

// State of one running simulated device. Owned by its appsrc (freed with the element); the
// appsrc calls it on its own streaming thread only.
struct CSimulatedFeed {
    CSimulatedFeed(ESceneKind kind, const SSimulatedOptions& options, const GstVideoInfo& info,
                   int cameraNumber, std::shared_ptr<CSimulatedTruthLog> log)
        : scene(kind, options.nSeed,
                cv::Size(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)), options.parts,
                FramesPerPart(options)),
          videoInfo(info),
          period(std::chrono::nanoseconds(1000000000LL / options.nFramesPerSecond)),
          strStallFile(options.strStallFile), nCameraNumber(cameraNumber),
          truthLog(std::move(log)) {
        scene.SetMark(options.mark);
    }

    // True while the stall file names this camera; the file is read at most every
    // kStallRecheck.
    bool IsStalled() {
        if (strStallFile.empty()) {
            return false;
        }
        const Clock::time_point now = Clock::now();
        if (now >= nextStallCheck) {
            std::ifstream in(strStallFile);
            std::ostringstream text;
            text << in.rdbuf();
            bStalled = in.is_open() && StallTextNames(text.str(), nCameraNumber);
            nextStallCheck = now + kStallRecheck;
        }
        return bStalled;
    }

    CSimulatedScene scene;
    // Exposure and gain as the capture service set them (shared with the element's controls).
    std::shared_ptr<CSimulatedControls> controls = std::make_shared<CSimulatedControls>();
    GstVideoInfo videoInfo;
    Clock::duration period;
    std::int64_t nFrame = 0;
    Clock::time_point due{};
    std::string strStallFile;
    int nCameraNumber;
    bool bStalled = false;
    Clock::time_point nextStallCheck{};
    std::shared_ptr<CSimulatedTruthLog> truthLog; // nullptr = no truth file
    std::int64_t nLoggedPart = 0;
};

// True once the element is being stopped: its output pad is flushing.
bool IsShuttingDown(GstAppSrc* appsrc) {
    GstPadPtr pad(gst_element_get_static_pad(GST_ELEMENT(appsrc), "src"));
    if (!pad) {
        return true;
    }
    GST_OBJECT_LOCK(pad.get());
    const bool flushing = GST_PAD_IS_FLUSHING(pad.get());
    GST_OBJECT_UNLOCK(pad.get());
    return flushing;
}

// The device paces itself like a camera: a frame is handed out when its time has come.
void OnNeedData(GstAppSrc* appsrc, guint /*length*/, gpointer data) {
    auto* feed = static_cast<CSimulatedFeed*>(data);
    // A stalled camera holds its streaming thread like a camera that went quiet, but lets go
    // when the pipeline is stopped, so the service can close and reopen it.
    while (feed->IsStalled()) {
        if (IsShuttingDown(appsrc)) {
            return;
        }
        std::this_thread::sleep_for(kStallNap);
    }
    const Clock::time_point now = Clock::now();
    if (feed->nFrame == 0 || now > feed->due + std::chrono::seconds(1)) {
        feed->due = now; // first frame, or we were held up (stopped process): no burst
    }
    std::this_thread::sleep_until(feed->due);
    feed->due += feed->period;

    GstBuffer* buffer =
        gst_buffer_new_allocate(nullptr, GST_VIDEO_INFO_SIZE(&feed->videoInfo), nullptr);
    GstMapInfo map;
    if (buffer == nullptr || !gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        if (buffer != nullptr) {
            gst_buffer_unref(buffer);
        }
        gst_app_src_end_of_stream(appsrc);
        return;
    }
    cv::Mat frame(feed->scene.GetSize(), CV_8UC3, map.data,
                  static_cast<std::size_t>(GST_VIDEO_INFO_PLANE_STRIDE(&feed->videoInfo, 0)));
    // The whole frame is rendered from one part before it leaves: a part change never
    // tears a frame.
    feed->scene.Render(feed->nFrame, frame);
    ApplySimulatedExposure(frame, feed->controls->GetSetting(),
                           static_cast<std::uint64_t>(feed->nFrame));
    gst_buffer_unmap(buffer, &map);
    const std::int64_t part = feed->scene.GetPartNumber(feed->nFrame);
    if (feed->truthLog && part != feed->nLoggedPart) {
        feed->truthLog->Record(feed->scene.GetRenderedTruth(),
                               (part - 1) * feed->scene.GetFramesPerPart());
        feed->nLoggedPart = part;
    }
    AttachPartNumber(buffer, part);

    const GstClockTime duration =
        static_cast<GstClockTime>(std::chrono::nanoseconds(feed->period).count());
    GST_BUFFER_PTS(buffer) = static_cast<GstClockTime>(feed->nFrame) * duration;
    GST_BUFFER_DURATION(buffer) = duration;
    GST_BUFFER_OFFSET(buffer) = static_cast<guint64>(feed->nFrame);
    ++feed->nFrame;
    gst_app_src_push_buffer(appsrc, buffer); // takes the buffer
}

void FreeFeed(gpointer data) {
    delete static_cast<CSimulatedFeed*>(data);
}

class CSimulatedDevice : public CCameraDevice {
public:
    CSimulatedDevice(int index, const SSimulatedOptions& options,
                     std::shared_ptr<CSimulatedTruthLog> truthLog)
        : m_nIndex(index), m_options(options), m_truthLog(std::move(truthLog)) {}

    std::string GetName() const override { return GetPath(); }
    std::string GetPath() const override { return "simulated:" + std::to_string(m_nIndex); }
    std::string GetDisplayName() const override {
        return "Simulated camera " + std::to_string(m_nIndex + 1);
    }
    std::string GetSerial() const override { return std::string(); }

    GstCapsPtr GetCaps() const override {
        return GstCapsPtr(gst_caps_new_simple(
            "video/x-raw", "format", G_TYPE_STRING, "BGR", "width", G_TYPE_INT, m_options.nWidth,
            "height", G_TYPE_INT, m_options.nHeight, "framerate", GST_TYPE_FRACTION,
            m_options.nFramesPerSecond, 1, "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr));
    }

    GstElementPtr CreateSourceElement() const override {
        GstVideoInfo info;
        GstCapsPtr caps = GetCaps();
        if (m_options.nFramesPerSecond <= 0 || !gst_video_info_from_caps(&info, caps.get())) {
            return nullptr;
        }
        GstElementPtr element = AdoptElement(gst_element_factory_make("appsrc", nullptr));
        if (!element) {
            return nullptr;
        }
        GstAppSrc* appsrc = GST_APP_SRC(element.get());
        gst_app_src_set_caps(appsrc, caps.get());
        g_object_set(element.get(), "is-live", TRUE, "format", GST_FORMAT_TIME, nullptr);
        GstAppSrcCallbacks callbacks{};
        callbacks.need_data = OnNeedData;
        auto* feed = new CSimulatedFeed(CSimulatedSource::GetSceneKind(m_nIndex), m_options, info,
                                        m_nIndex + 1, m_truthLog);
        AttachSimulatedControls(element.get(), feed->controls);
        gst_app_src_set_callbacks(appsrc, &callbacks, feed, FreeFeed);
        return element;
    }

private:
    int m_nIndex;
    SSimulatedOptions m_options;
    std::shared_ptr<CSimulatedTruthLog> m_truthLog;
};

} // namespace

cv::Mat LoadSimulatedMark(const std::string& path) {
    std::error_code ec;
    cv::Mat mark;
    if (std::filesystem::is_regular_file(path, ec)) // else OpenCV warns in words of its own
        mark = cv::imread(path, cv::IMREAD_COLOR);
    if (mark.empty()) {
        std::fprintf(stderr,
                     "Lensway: cannot read the simulated pictures' mark %s; the English "
                     "word is drawn\n",
                     path.c_str());
        return mark;
    }
    const cv::Rect banner(0, 0, CSimulatedScene::kBannerWidth, CSimulatedScene::kBannerHeight);
    return mark(banner & cv::Rect(0, 0, mark.cols, mark.rows)).clone();
}

bool StallTextNames(const std::string& text, int cameraNumber) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find_first_of(" \t\r\n,", at);
        const std::string word = text.substr(at, end == std::string::npos ? end : end - at);
        if (!word.empty() && word.size() < 10 &&
            std::all_of(word.begin(), word.end(),
                        [](unsigned char c) { return std::isdigit(c) != 0; }) &&
            std::stoi(word) == cameraNumber) {
            return true;
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 1;
    }
    return false;
}

std::int64_t FramesPerPart(const SSimulatedOptions& options) {
    const double frames = options.dPartSeconds * options.nFramesPerSecond;
    return std::isfinite(frames) && frames >= 1 ? std::llround(std::min(frames, 1e15)) : 1;
}

CSimulatedSource::CSimulatedSource(const SSimulatedOptions& options) : m_options(options) {
    gst_init(nullptr, nullptr);
    if (!m_options.strTruthFile.empty()) {
        m_truthLog = std::make_shared<CSimulatedTruthLog>(m_options.strTruthFile);
    }
}

CameraDeviceList CSimulatedSource::ListDevices() {
    CameraDeviceList devices;
    for (int i = 0; i < m_options.nDeviceCount; ++i) {
        devices.push_back(std::make_unique<CSimulatedDevice>(i, m_options, m_truthLog));
    }
    return devices;
}
