/*
 * Maps the control interface onto V4L2 ioctls, all sent through one helper that retries
 * interrupted calls. A negative descriptor fails before any ioctl is made, and failures come back
 * as an empty optional or false.
 */
#include "V4l2Controls.h"

#include <cerrno>
#include <linux/videodev2.h>
#include <sys/ioctl.h>

namespace {

int Control(int fd, unsigned long request, void* argument) {
    int result;
    // A signal can interrupt the ioctl before it finishes; EINTR alone is retried, and other
    // errors go back to the caller.
    do {
        result = ioctl(fd, request, argument);
    } while (result < 0 && errno == EINTR);
    return result;
}

} // namespace

std::optional<SControlRange> CV4l2ControlDevice::Query(std::uint32_t id) {
    if (m_nFd < 0) {
        return std::nullopt;
    }
    v4l2_queryctrl query{};
    query.id = id;
    // An answer carrying another id is rejected, so a range is never reported for a different
    // control.
    if (Control(m_nFd, VIDIOC_QUERYCTRL, &query) < 0 || query.id != id ||
        (query.flags & V4L2_CTRL_FLAG_DISABLED) != 0) {
        return std::nullopt;
    }
    SControlRange range;
    range.nMinimum = query.minimum;
    range.nMaximum = query.maximum;
    range.nStep = query.step;
    return range;
}

bool CV4l2ControlDevice::Set(std::uint32_t id, std::int32_t value) {
    v4l2_control control{};
    control.id = id;
    control.value = value;
    return m_nFd >= 0 && Control(m_nFd, VIDIOC_S_CTRL, &control) == 0;
}

std::optional<std::int32_t> CV4l2ControlDevice::Get(std::uint32_t id) {
    v4l2_control control{};
    control.id = id;
    if (m_nFd < 0 || Control(m_nFd, VIDIOC_G_CTRL, &control) < 0) {
        return std::nullopt;
    }
    return control.value;
}
