#pragma once
// Exposure and gain as they reach a camera: the stored values of "BMP.ini" kept inside the
// camera settings window's ranges, mapped to the device's control units and clamped into the
// range the device reports, then set and read back.
//
// Mapping (stored value -> device value):
//   shutter  stored 4..10000 ms (anything else is clamped into that range first)
//            -> exposure_time_absolute in units of 100 us: shutter x 10, then clamped into the
//               device's minimum..maximum and snapped to its step (counted from the minimum).
//   gain     stored 100..1023 (clamped first)
//            -> minimum + round((gain - 100) x (maximum - minimum) / 923), snapped to the step.
// Read-back goes the other way, into the stored units, so "camera: N" compares with the slider:
//   exposure_time_absolute d -> round(d / 10) ms;
//   gain d -> 100 + round((d - minimum) x 923 / (maximum - minimum)), kept within 100..1023.
// A device gain range at least 923 wide gives back exactly the stored gain.
#include "ControlStatus.h"

#include <cstdint>
#include <optional>

constexpr long kStoredShutterMin = 4;
constexpr long kStoredShutterMax = 10000;
constexpr long kStoredGainMin = 100;
constexpr long kStoredGainMax = 1023;
constexpr long kStoredShutterDefault = 50;
constexpr long kStoredGainDefault = 150;
// exposure_time_absolute counts 100 us; the stored shutter counts milliseconds.
constexpr std::int64_t kExposureUnitsPerMs = 10;

// The stored values of one camera as "BMP.ini" holds them (any long, also garbage read as 0).
struct SStoredExposure {
    long nShutterMs = kStoredShutterDefault;
    long nGain = kStoredGainDefault;
};

// A device control's range as VIDIOC_QUERYCTRL reports it.
struct SControlRange {
    std::int32_t nMinimum = 0;
    std::int32_t nMaximum = 0;
    std::int32_t nStep = 1; // 0 or less counts as 1
};

long ClampStoredShutter(long storedMs);
long ClampStoredGain(long stored);

// Stored -> device value (see the mapping above). A range with maximum below minimum is taken
// as the single value minimum.
std::int32_t ShutterToDevice(long storedMs, const SControlRange& range);
std::int32_t GainToDevice(long stored, const SControlRange& range);
// Device value -> stored units (the read-back shown to the operator).
long ShutterFromDevice(std::int32_t value);
long GainFromDevice(std::int32_t value, const SControlRange& range);

// One camera's controls, the V4L2 way. Implemented by a real device (V4l2Controls.h) and by a
// simulated one (SimulatedExposure.h), so both take the same path. Called from the capture
// loop's thread only.
class CControlDevice {
public:
    virtual ~CControlDevice() = default;
    // The control's range; nullopt when the device has no such control or it is disabled.
    virtual std::optional<SControlRange> Query(std::uint32_t id) = 0;
    // False when the device refuses the value (it keeps its own then).
    virtual bool Set(std::uint32_t id, std::int32_t value) = 0;
    virtual std::optional<std::int32_t> Get(std::uint32_t id) = 0;
};

// Applies the stored values: exposure mode manual first (when the device has the mode
// control), then exposure time; auto gain off (when present), then gain; each read back. A
// missing control is left alone and reported by a clear flag; a refused value is reported by
// the read-back. Never throws. `device` may be nullptr (nothing to control): only the
// requested values are filled.
SControlReadBack ApplyStoredExposure(CControlDevice* device, const SStoredExposure& stored);
