#pragma once
// Exposure and gain of a GenICam camera behind the V4L2-style control interface, so the
// stored values take the same path (mapping, clamping, read-back) as for V4L2 cameras:
//   exposure_time_absolute (100 us)  <-> ExposureTime, else ExposureTimeAbs (float, us)
//   exposure_auto (manual = 1)       <-> ExposureAuto = Off
//   gain                              <-> GainRaw (integer), else Gain (float, in 1/100)
//   autogain (0)                      <-> GainAuto = Off
// Ranges come from the features' minimum, maximum and increment; every Get reads the
// camera (the register cache stays off), never a remembered value.
#include "CameraControls.h"

typedef struct _ArvDevice ArvDevice;

class CGenicamControlDevice : public CControlDevice {
public:
    // Borrows `device`: the caller keeps its camera open while this object is used.
    explicit CGenicamControlDevice(ArvDevice* device) : m_pDevice(device) {}

    std::optional<SControlRange> Query(std::uint32_t id) override;
    bool Set(std::uint32_t id, std::int32_t value) override;
    std::optional<std::int32_t> Get(std::uint32_t id) override;

private:
    ArvDevice* m_pDevice;
};
