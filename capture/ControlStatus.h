#pragma once
// The control read-back of one slot in the capture status section (CaptureStatus.h): what
// exposure and gain the service asked its camera for and what the camera took, in the units
// of "BMP.ini" (shutter in ms, gain on the 100..1023 scale).
#include "CaptureStatus.h"

#include <cstdint>

struct SControlReadBack {
    std::int32_t nExposureRequested = -1; // clamped stored shutter, -1 = nothing applied
    std::int32_t nExposureActual = -1;    // read back, -1 = unknown or not supported
    std::int32_t nGainRequested = -1;
    std::int32_t nGainActual = -1;
    std::uint32_t nFlags = 0; // kControlExposureSupported | kControlGainSupported | ...
};

// Writes the fields of `slot` under the slot's info sequence lock. Only the thread that writes
// the slot's other info fields may call it (the capture loop). A bad slot does nothing.
void WriteControlStatus(SCaptureStatus& status, int slot, const SControlReadBack& readBack);

// Reads the fields of `slot` consistently (retries while a write is under way). False for a
// bad slot or when no whole copy could be made; `readBack` is then left as it was. Any thread.
bool ReadControlStatus(const SCaptureStatus& status, int slot, SControlReadBack& readBack);
