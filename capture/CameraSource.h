#pragma once
// Where cameras come from. A source lists its devices in a stable order (position in the list
// = device index = frame slot) and each device makes the source element that CFrameCamera
// links into its pipeline. Real devices and simulated ones go through the same interface, so
// the camera and the capture loop never know which they got.
#include "GstPtr.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a slot wants its camera to take pictures ([Capture] TriggerN).
enum class ETriggerMode {
    kFree,     // free run at the camera's own pace (every source)
    kSoftware, // one frame per TriggerSoftware, fired when the trigger request word changes
    kLine0,    // one frame per pulse on the camera's input line 0
};

// What a slot asks of the device it is about to open. Devices that cannot trigger or set
// features ignore it (V4L2, simulated cameras: free run).
struct SCameraOptions {
    ETriggerMode eTrigger = ETriggerMode::kFree;
    std::string strFeatures; // "Name=Value Name=Value", set when the camera opens
    // The slot's trigger request word (CaptureStatus.h), nullptr without a status section.
    // Owned by the status section, which outlives every camera of the service.
    std::atomic<std::uint32_t>* pTriggerRequest = nullptr;
};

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

    // Network address of a GigE Vision camera ("192.168.1.20"); empty for other devices.
    virtual std::string GetAddress() const { return std::string(); }
    // Set before CreateSourceElement by the slot that opens the device.
    virtual void Configure(const SCameraOptions& /*options*/) {}
    // True when the configured device delivers frames only on a trigger: the first frame is
    // not waited for and a quiet stream is no stall.
    virtual bool DeliversOnTrigger() const { return false; }
    // Why the last CreateSourceElement returned nullptr, when the device knows ("in use by
    // another program"); empty otherwise.
    virtual std::string GetOpenError() const { return std::string(); }
};

// A source element may carry a session: the object that feeds it from outside GStreamer (a
// GenICam camera's acquisition). CFrameCamera takes it when it builds the pipeline and ends
// it before it stops the pipeline, so the feeder never pushes into an element being freed.
void AttachSourceSession(GstElement* source, std::shared_ptr<void> session);
// The attached session, moved out of the element; nullptr when there is none.
std::shared_ptr<void> TakeSourceSession(GstElement* source);

using CameraDeviceList = std::vector<std::unique_ptr<CCameraDevice>>;

class CCameraSource {
public:
    virtual ~CCameraSource() = default;
    // The devices present now, in the source's stable order. Empty when none can be listed.
    virtual CameraDeviceList ListDevices() = 0;
};

// Number of devices the source lists; 0 when it lists none.
int CountVideoDevices(CCameraSource& source);
