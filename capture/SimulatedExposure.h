#pragma once
// The exposure and gain of a simulated camera. A rendered frame is taken as shot at 50 ms and
// gain 150 (the stored defaults); other settings scale its brightness like a sensor would:
//   brightness x (exposure ms / 50) x (gain / 150), saturating at 255,
// and a gain above 150 adds noise (standard deviation 2 x (gain / 150 - 1) grey levels), so
// both can be seen on screen. The "SIMULATED" banner keeps its colours at every setting.
//
// The settings reach the feed through CSimulatedControls, a V4L2-like device (controls
// exposure_time_absolute 1..100000, auto exposure, gain 0..1023) that the capture loop drives
// with the same ApplyStoredExposure as a real camera.
#include "CameraControls.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>

typedef struct _GstElement GstElement;

struct SSensorSetting {
    double exposureMs = kStoredShutterDefault;
    double gain = kStoredGainDefault; // on the stored 100..1023 scale
};

// Applies `setting` to `frame` (CV_8UC3, any stride) in place. The default setting leaves every
// pixel as it is. `noiseSeed` chooses the noise pattern (the frame number, so a frame is
// reproducible). Other types or an empty frame are left alone.
void ApplySimulatedExposure(cv::Mat& frame, const SSensorSetting& setting, std::uint64_t noiseSeed);

// The control values of one simulated camera. Set by the capture loop, read by the feed's
// streaming thread: every field is atomic.
class CSimulatedControls {
public:
    static constexpr SControlRange kExposureRange{1, 100000, 1}; // 0.1 ms .. 10 s
    static constexpr SControlRange kGainRange{0, 1023, 1};

    // A camera with other ranges, or without gain (tests of cameras that cannot do everything).
    explicit CSimulatedControls(SControlRange exposureRange = kExposureRange,
                                std::optional<SControlRange> gainRange = kGainRange);
    // What the feed applies to its next frame.
    SSensorSetting GetSetting() const;

    std::optional<SControlRange> Query(std::uint32_t id) const;
    bool Set(std::uint32_t id, std::int32_t value);
    std::optional<std::int32_t> Get(std::uint32_t id) const;

private:
    SControlRange m_exposureRange;
    std::optional<SControlRange> m_gainRange;
    std::atomic<std::int32_t> m_nExposure;
    std::atomic<std::int32_t> m_nExposureMode;
    std::atomic<std::int32_t> m_nGain;
};

// CControlDevice over shared simulated controls.
class CSimulatedControlDevice : public CControlDevice {
public:
    explicit CSimulatedControlDevice(std::shared_ptr<CSimulatedControls> controls)
        : m_pControls(std::move(controls)) {}
    std::optional<SControlRange> Query(std::uint32_t id) override { return m_pControls->Query(id); }
    bool Set(std::uint32_t id, std::int32_t value) override { return m_pControls->Set(id, value); }
    std::optional<std::int32_t> Get(std::uint32_t id) override { return m_pControls->Get(id); }

private:
    std::shared_ptr<CSimulatedControls> m_pControls;
};

// Ties `controls` to a simulated camera's source element (kept until the element is freed),
// and finds them again from the element (nullptr when it carries none).
void AttachSimulatedControls(GstElement* element, std::shared_ptr<CSimulatedControls> controls);
std::shared_ptr<CSimulatedControls> FindSimulatedControls(GstElement* element);
