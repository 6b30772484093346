#pragma once
// Where cameras come from. A source lists its devices in a stable order (position in the list
// = device index = frame slot) and each device makes the source element that CFrameCamera
// links into its pipeline. Real devices and simulated ones go through the same interface, so
// the camera and the capture loop never know which they got.
#include "GstPtr.h"

#include <memory>
#include <string>
#include <vector>

class CCameraDevice {
public:
    virtual ~CCameraDevice() = default;
    // Name for diagnostics, e.g. "/dev/video0" or "simulated:0".
    virtual std::string GetName() const = 0;
    // Identity of the device, as the device monitor reports it. The path is never empty
    // ("/dev/video0", "simulated:0"); name and serial are empty when the device gives none.
    virtual std::string GetPath() const = 0;
    virtual std::string GetDisplayName() const = 0;
    virtual std::string GetSerial() const = 0;
    // The formats the device can deliver; nullptr when it does not say.
    virtual GstCapsPtr GetCaps() const = 0;
    // A new source element for the device, owned by the caller; nullptr on failure.
    virtual GstElementPtr CreateSourceElement() const = 0;
};

using CameraDeviceList = std::vector<std::unique_ptr<CCameraDevice>>;

class CCameraSource {
public:
    virtual ~CCameraSource() = default;
    // The devices present now, in the source's stable order. Empty when none can be listed.
    virtual CameraDeviceList ListDevices() = 0;
};

// Number of devices the source lists; 0 when it lists none.
int CountVideoDevices(CCameraSource& source);
