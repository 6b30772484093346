/*
 * Turns one slot's control fields into the state shown beside one slider. The slot is checked
 * first, then the section, the request and the support flag, and the first check that fails
 * decides the result.
 */
#include "CameraReadBack.h"

#include "ControlStatus.h"

int SlotOfCamera(int camera) {
    return camera == 0 || camera == 1 ? camera : -1;
}

SReadBack ReadBackOf(const SCaptureStatus* status, int camera, bool isShutter) {
    SReadBack result;
    const int slot = SlotOfCamera(camera);
    if (slot < 0) {
        result.eKind = EReadBack::kNotApplied;
        return result;
    }
    SControlReadBack fields;
    if (status == nullptr || !ReadControlStatus(*status, slot, fields)) {
        return result;
    }
    result.nRequested = isShutter ? fields.nExposureRequested : fields.nGainRequested;
    const std::int32_t actual = isShutter ? fields.nExposureActual : fields.nGainActual;
    const std::uint32_t supported = isShutter ? kControlExposureSupported : kControlGainSupported;
    if (result.nRequested < 0) {
        return result; // nothing applied: no camera open in the slot
    }
    if ((fields.nFlags & supported) == 0) {
        result.eKind = EReadBack::kNotSupported;
    } else if (actual >= 0) {
        // A supported control with a negative actual value stays kUnknown, but nRequested is
        // already filled in for the caller to compare.
        result.eKind = EReadBack::kValue;
        result.nValue = actual;
    }
    return result;
}
