/*
 * Makes a rendered picture react to exposure and gain as a camera's would. CSimulatedControls
 * holds the control values and is attached to a GStreamer element, from which
 * FindSimulatedControls gets it back. GetSetting turns the values into the SSensorSetting that
 * ApplySimulatedExposure takes to change a frame in place. The values are separate relaxed
 * atomics, so a setting read during several changes can mix old and new ones.
 */
#include "SimulatedExposure.h"

#include "SimulatedScene.h"

#include <algorithm>
#include <cmath>
#include <gst/gst.h>
#include <linux/videodev2.h>

namespace {

constexpr const char* kControlsKey = "torvane-simulated-controls";
// Wider than what Set accepts: 0 and 2 lie in this range but are refused.
constexpr SControlRange kExposureModeRange{0, 3, 1};

void FreeControls(gpointer data) {
    // Deletes the heap-held shared_ptr, which drops only the element's share; the controls live on
    // while someone else holds them.
    delete static_cast<std::shared_ptr<CSimulatedControls>*>(data);
}

bool InRange(std::int32_t value, const SControlRange& range) {
    return value >= range.nMinimum && value <= range.nMaximum;
}

} // namespace

void ApplySimulatedExposure(cv::Mat& frame, const SSensorSetting& setting,
                            std::uint64_t noiseSeed) {
    if (frame.empty() || frame.type() != CV_8UC3) {
        return;
    }
    // Exposure and gain multiply: twice the default exposure at half the default gain gives 1.
    // Negative inputs count as 0 and give black.
    const double scale = std::max(setting.exposureMs, 0.0) / kStoredShutterDefault *
                         std::max(setting.gain, 0.0) / kStoredGainDefault;
    // Noise starts above the default gain and grows linearly: twice the default gives sigma 2,
    // three times gives 4.
    const double sigma =
        setting.gain > kStoredGainDefault ? 2.0 * (setting.gain / kStoredGainDefault - 1.0) : 0.0;
    if (std::abs(scale - 1.0) < 1e-9 && sigma == 0.0) {
        return; // the picture as rendered, to the last bit
    }
    // Clipped to the frame, because frame(banner) throws when the rectangle reaches outside it.
    const cv::Rect banner =
        cv::Rect(CSimulatedScene::kBannerLeft, CSimulatedScene::kBannerTop,
                 CSimulatedScene::kBannerWidth, CSimulatedScene::kBannerHeight) &
        cv::Rect(0, 0, frame.cols, frame.rows);
    // The banner must come through unchanged. Without clone() this would be a view of the frame
    // and change with it.
    const cv::Mat savedBanner = frame(banner).clone();
    if (sigma == 0.0) {
        frame.convertTo(frame, CV_8UC3, scale); // same size and type: stays in its memory
    } else {
        cv::Mat wide;
        // Signed 16 bits hold negative sums and sums above 255, so clamping waits until the noise
        // is in: 300 - 4 = 296 ends as 255, where clamping first would give 251.
        frame.convertTo(wide, CV_16SC3, scale);
        cv::Mat noise(frame.size(), CV_16SC3);
        // The same seed gives the same noise, so the caller must vary it for noise that changes
        // between frames.
        cv::RNG rng(noiseSeed);
        rng.fill(noise, cv::RNG::NORMAL, 0, sigma);
        wide += noise;
        wide.convertTo(frame, CV_8UC3);
    }
    savedBanner.copyTo(frame(banner));
}

// Starts in aperture priority, so the stored exposure has no effect until the mode is set to
// manual. Without a gain range m_nGain is a mere placeholder that no reader returns.
CSimulatedControls::CSimulatedControls(SControlRange exposureRange,
                                       std::optional<SControlRange> gainRange)
    : m_exposureRange(exposureRange), m_gainRange(gainRange),
      m_nExposure(ShutterToDevice(kStoredShutterDefault, exposureRange)),
      m_nExposureMode(V4L2_EXPOSURE_APERTURE_PRIORITY),
      m_nGain(gainRange ? GainToDevice(kStoredGainDefault, *gainRange) : 0) {}

// What is not set here keeps the default of SSensorSetting: the exposure outside manual mode, and
// the gain when there is no gain control.
SSensorSetting CSimulatedControls::GetSetting() const {
    SSensorSetting setting;
    // Like a camera left in automatic mode: the exposure time control has no effect.
    if (m_nExposureMode.load(std::memory_order_relaxed) == V4L2_EXPOSURE_MANUAL) {
        setting.exposureMs =
            static_cast<double>(m_nExposure.load(std::memory_order_relaxed)) / kExposureUnitsPerMs;
    }
    if (m_gainRange) {
        setting.gain = static_cast<double>(
            GainFromDevice(m_nGain.load(std::memory_order_relaxed), *m_gainRange));
    }
    return setting;
}

std::optional<SControlRange> CSimulatedControls::Query(std::uint32_t id) const {
    switch (id) {
    case V4L2_CID_EXPOSURE_ABSOLUTE:
        return m_exposureRange;
    case V4L2_CID_EXPOSURE_AUTO:
        return kExposureModeRange;
    case V4L2_CID_GAIN:
        return m_gainRange;
    default:
        return std::nullopt;
    }
}

// A value out of range is refused, not clamped, and the old one stays. An exposure time is also
// taken in aperture priority and starts to count once the mode is manual.
bool CSimulatedControls::Set(std::uint32_t id, std::int32_t value) {
    switch (id) {
    case V4L2_CID_EXPOSURE_ABSOLUTE:
        if (!InRange(value, m_exposureRange)) {
            return false;
        }
        m_nExposure.store(value, std::memory_order_relaxed);
        return true;
    case V4L2_CID_EXPOSURE_AUTO:
        // The modes a typical webcam offers: manual and aperture priority.
        if (value != V4L2_EXPOSURE_MANUAL && value != V4L2_EXPOSURE_APERTURE_PRIORITY) {
            return false;
        }
        m_nExposureMode.store(value, std::memory_order_relaxed);
        return true;
    case V4L2_CID_GAIN:
        if (!m_gainRange || !InRange(value, *m_gainRange)) {
            return false;
        }
        m_nGain.store(value, std::memory_order_relaxed);
        return true;
    default:
        return false;
    }
}

std::optional<std::int32_t> CSimulatedControls::Get(std::uint32_t id) const {
    switch (id) {
    case V4L2_CID_EXPOSURE_ABSOLUTE:
        return m_nExposure.load(std::memory_order_relaxed);
    case V4L2_CID_EXPOSURE_AUTO:
        return m_nExposureMode.load(std::memory_order_relaxed);
    case V4L2_CID_GAIN:
        if (!m_gainRange) {
            return std::nullopt;
        }
        return m_nGain.load(std::memory_order_relaxed);
    default:
        return std::nullopt;
    }
}

void AttachSimulatedControls(GstElement* element, std::shared_ptr<CSimulatedControls> controls) {
    if (element == nullptr) {
        return;
    }
    // The element owns this heap copy and frees it through FreeControls when it is destroyed or
    // when controls are attached again, which replaces the earlier ones.
    g_object_set_data_full(G_OBJECT(element), kControlsKey,
                           new std::shared_ptr<CSimulatedControls>(std::move(controls)),
                           FreeControls);
}

std::shared_ptr<CSimulatedControls> FindSimulatedControls(GstElement* element) {
    if (element == nullptr) {
        return nullptr;
    }
    const auto* controls = static_cast<const std::shared_ptr<CSimulatedControls>*>(
        g_object_get_data(G_OBJECT(element), kControlsKey));
    // Returns a copy of the shared_ptr, so the controls outlive the element for as long as the
    // caller keeps it.
    return controls != nullptr ? *controls : nullptr;
}
