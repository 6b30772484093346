#pragma once
// The controls of a real camera through V4L2 ioctls on its device file descriptor.
#include "CameraControls.h"

class CV4l2ControlDevice : public CControlDevice {
public:
    // Uses `fd`, an open V4L2 device (e.g. v4l2src's "device-fd"). Does not own it: the caller
    // keeps it open while this object is used.
    explicit CV4l2ControlDevice(int fd) : m_nFd(fd) {}

    // VIDIOC_QUERYCTRL; nullopt when the control is missing, disabled, or the call fails.
    std::optional<SControlRange> Query(std::uint32_t id) override;
    // VIDIOC_S_CTRL; false when the device refuses (busy, out of range, read-only, gone).
    bool Set(std::uint32_t id, std::int32_t value) override;
    // VIDIOC_G_CTRL.
    std::optional<std::int32_t> Get(std::uint32_t id) override;

private:
    int m_nFd;
};
