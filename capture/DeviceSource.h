#pragma once
// Real cameras: the devices that GStreamer's device monitor lists as "Video/Source", sorted by
// device path (natural order: /dev/video2 before /dev/video10) so that the same cameras land in
// the same slots after every start. Two identical cameras are told apart only by that order.
#include "CameraSource.h"

class CDeviceSource : public CCameraSource {
public:
    CDeviceSource();
    CameraDeviceList ListDevices() override;
};

// Number of video capture devices present now (0 when none or they cannot be listed).
int CountVideoDevices();

// Order of two device paths: text order, except that runs of digits compare by their value.
bool DevicePathLess(const std::string& a, const std::string& b);
