#pragma once
// What a camera took of the values of the camera settings window, from the capture status
// section: the window shows it beside each slider. Cameras 1 and 2 are the capture service's
// slots 0 and 1; camera 3's values are stored only, no camera takes them.
#include <cstdint>

struct SCaptureStatus;

enum class EReadBack {
    kUnknown,      // no running service, no camera in the slot, or no read-back yet
    kNotApplied,   // no camera takes this camera's values
    kNotSupported, // the camera has no such control
    kValue,        // the camera took nValue (in the window's units)
};

struct SReadBack {
    EReadBack eKind = EReadBack::kUnknown;
    std::int32_t nValue = -1;
    std::int32_t nRequested = -1; // what the service asked for, -1 = nothing
};

// The slot of camera 0, 1, 2 (-1: none).
int SlotOfCamera(int camera);

// `status` is the mapped section of a running service, or nullptr when there is none.
SReadBack ReadBackOf(const SCaptureStatus* status, int camera, bool isShutter);
