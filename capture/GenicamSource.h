#pragma once
// Industrial cameras: the GigE Vision and USB3 Vision cameras that Aravis finds, in the order
// of their device id (natural order), each named by its id (the path), "vendor model" (the
// name), its serial number and, for GigE Vision, its IP address. Opening one starts its
// acquisition through CGenicamCamera with the options of the slot that opens it.
#include "CameraSource.h"

class CGenicamSource : public CCameraSource {
public:
    CGenicamSource();
    // Asks every interface for its cameras (GigE Vision discovery waits for answers, so this
    // takes up to about a second).
    CameraDeviceList ListDevices() override;
};

// [Capture] Source=devices: the device monitor's cameras (V4L2) first, then the GenICam ones.
class CCombinedSource : public CCameraSource {
public:
    CCombinedSource(std::unique_ptr<CCameraSource> first, std::unique_ptr<CCameraSource> second)
        : m_first(std::move(first)), m_second(std::move(second)) {}
    CameraDeviceList ListDevices() override;

private:
    std::unique_ptr<CCameraSource> m_first;
    std::unique_ptr<CCameraSource> m_second;
};
