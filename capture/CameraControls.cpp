/*
 * Maps stored shutter and gain values to a camera's control units, sets them, and turns what the
 * camera reports back into stored units. A value is clamped to its stored range, scaled, and then
 * fitted to the device's limits and step grid by FitToRange. ApplyStoredExposure runs that path
 * for both controls and records the outcome in flags. Scaling is done in 64-bit whole numbers, so
 * the products cannot overflow.
 */
#include "CameraControls.h"

#include <algorithm>
#include <cmath>
#include <linux/videodev2.h>

namespace {

constexpr std::int64_t kStoredGainSpan = kStoredGainMax - kStoredGainMin; // 923

// Into minimum..maximum, on the step grid that starts at the minimum.
std::int32_t FitToRange(std::int64_t value, const SControlRange& range) {
    const std::int64_t minimum = range.nMinimum;
    const std::int64_t maximum = std::max<std::int64_t>(range.nMaximum, minimum);
    const std::int64_t step = range.nStep > 0 ? range.nStep : 1;
    value = std::clamp(value, minimum, maximum);
    // Rounds to the nearest grid point, half a step upwards. With range 3..2047 and step 4, 500
    // becomes 3 + (497 + 2) / 4 * 4 = 499.
    std::int64_t snapped = minimum + (value - minimum + step / 2) / step * step;
    if (snapped > maximum) {
        // Rounding up can pass a maximum that is off the grid: 0..10 with step 4 turns 10 into 12,
        // and this brings it back to 8. One step is enough because value was already clamped to
        // the maximum.
        snapped -= step;
    }
    return static_cast<std::int32_t>(snapped);
}

} // namespace

long ClampStoredShutter(long storedMs) {
    return std::clamp(storedMs, kStoredShutterMin, kStoredShutterMax);
}

long ClampStoredGain(long stored) {
    return std::clamp(stored, kStoredGainMin, kStoredGainMax);
}

std::int32_t ShutterToDevice(long storedMs, const SControlRange& range) {
    return FitToRange(ClampStoredShutter(storedMs) * kExposureUnitsPerMs, range);
}

std::int32_t GainToDevice(long stored, const SControlRange& range) {
    // A maximum below the minimum gives span 0, so scaled is 0 and the result is the minimum.
    const std::int64_t span =
        std::max<std::int64_t>(static_cast<std::int64_t>(range.nMaximum) - range.nMinimum, 0);
    // Stored 150 on a device range of 0..255: offset 50, (2 * 50 * 255 + 923) / 1846 = 14. Reading
    // 14 back gives 151, since a narrow range cannot hold each stored step.
    const std::int64_t offset = ClampStoredGain(stored) - kStoredGainMin;
    // Rounded half up in whole numbers: (2 a b + c) / (2 c).
    const std::int64_t scaled = (2 * offset * span + kStoredGainSpan) / (2 * kStoredGainSpan);
    return FitToRange(range.nMinimum + scaled, range);
}

long ShutterFromDevice(std::int32_t value) {
    if (value <= 0) {
        return 0;
    }
    return static_cast<long>((static_cast<std::int64_t>(value) + kExposureUnitsPerMs / 2) /
                             kExposureUnitsPerMs);
}

long GainFromDevice(std::int32_t value, const SControlRange& range) {
    const std::int64_t span = static_cast<std::int64_t>(range.nMaximum) - range.nMinimum;
    // Also keeps the division below from dividing by zero.
    if (span <= 0) {
        return kStoredGainMin; // a device with one gain value: the bottom of the scale
    }
    const std::int64_t offset =
        std::clamp<std::int64_t>(static_cast<std::int64_t>(value) - range.nMinimum, 0, span);
    return static_cast<long>(kStoredGainMin + (2 * offset * kStoredGainSpan + span) / (2 * span));
}

SControlReadBack ApplyStoredExposure(CControlDevice* device, const SStoredExposure& stored) {
    SControlReadBack result;
    result.nExposureRequested = static_cast<std::int32_t>(ClampStoredShutter(stored.nShutterMs));
    result.nGainRequested = static_cast<std::int32_t>(ClampStoredGain(stored.nGain));
    if (device == nullptr) {
        return result;
    }
    // The read-back counts as valid when at least one control exists and each existing one could
    // be read.
    bool supported = false;
    bool readBack = true;
    if (const std::optional<SControlRange> range = device->Query(V4L2_CID_EXPOSURE_ABSOLUTE)) {
        supported = true;
        result.nFlags |= kControlExposureSupported;
        // The exposure time counts only in manual mode; a refused mode shows in the read-back.
        if (device->Query(V4L2_CID_EXPOSURE_AUTO)) {
            device->Set(V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_MANUAL);
        }
        device->Set(V4L2_CID_EXPOSURE_ABSOLUTE, ShutterToDevice(stored.nShutterMs, *range));
        if (const std::optional<std::int32_t> actual = device->Get(V4L2_CID_EXPOSURE_ABSOLUTE)) {
            result.nExposureActual = static_cast<std::int32_t>(ShutterFromDevice(*actual));
        } else {
            readBack = false;
        }
    }
    if (const std::optional<SControlRange> range = device->Query(V4L2_CID_GAIN)) {
        supported = true;
        result.nFlags |= kControlGainSupported;
        if (device->Query(V4L2_CID_AUTOGAIN)) {
            // Auto gain goes off first, as it would otherwise go on changing the gain set below.
            device->Set(V4L2_CID_AUTOGAIN, 0);
        }
        device->Set(V4L2_CID_GAIN, GainToDevice(stored.nGain, *range));
        if (const std::optional<std::int32_t> actual = device->Get(V4L2_CID_GAIN)) {
            result.nGainActual = static_cast<std::int32_t>(GainFromDevice(*actual, *range));
        } else {
            readBack = false;
        }
    }
    if (supported && readBack) {
        result.nFlags |= kControlReadBackValid;
    }
    return result;
}
