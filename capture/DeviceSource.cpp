/*
 * Turns the video sources GStreamer can enumerate into an ordered camera list whose entries can
 * make their own source element. ListDevices reads each device's identity once, sorts by path, and
 * moves identity and device reference into the returned objects, which therefore do not depend on
 * the monitor. The path serves both as sort key and for spotting duplicates, so ReadIdentity fills
 * it from the display name where needed.
 */
#include "DeviceSource.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

// Who the device says it is. The v4l2 provider names the node in "device.path" and the
// udev serial in "device.serial"; PipeWire's provider uses its own keys for the path.
struct SDeviceIdentity {
    std::string strPath;
    std::string strDisplayName;
    std::string strSerial;
};

// The first value that is present and not empty wins. It is returned as a copy, so it stays valid
// after the caller frees the structure.
std::string FirstString(const GstStructure* properties, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const gchar* value = gst_structure_get_string(properties, key);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return std::string();
}

// The path falls back to the display name when the provider names none, so it is never empty
// for a device that has a name.
SDeviceIdentity ReadIdentity(GstDevice* device) {
    SDeviceIdentity identity;
    if (GstStructure* properties = gst_device_get_properties(device)) {
        identity.strPath = FirstString(properties, {"device.path", "api.v4l2.path", "object.path"});
        identity.strSerial = FirstString(properties, {"device.serial"});
        gst_structure_free(properties);
    }
    GCharPtr name(gst_device_get_display_name(device));
    identity.strDisplayName = name ? name.get() : "";
    if (identity.strPath.empty()) {
        identity.strPath = identity.strDisplayName;
    }
    return identity;
}

class CMonitoredDevice : public CCameraDevice {
public:
    CMonitoredDevice(GstDevicePtr device, SDeviceIdentity identity)
        : m_device(std::move(device)), m_identity(std::move(identity)) {}

    std::string GetName() const override { return m_identity.strPath; }
    std::string GetPath() const override { return m_identity.strPath; }
    std::string GetDisplayName() const override { return m_identity.strDisplayName; }
    std::string GetSerial() const override { return m_identity.strSerial; }
    GstCapsPtr GetCaps() const override { return GstCapsPtr(gst_device_get_caps(m_device.get())); }
    GstElementPtr CreateSourceElement() const override {
        return AdoptElement(gst_device_create_element(m_device.get(), nullptr));
    }

private:
    GstDevicePtr m_device;
    SDeviceIdentity m_identity;
};

} // namespace

// Walks both strings together: where both have a digit, the whole runs compare as numbers,
// otherwise single characters decide. For /dev/video2 and /dev/video10 the text is equal up to the
// digits; then 2 has one digit and 10 has two, so the first path is less.
bool DevicePathLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // The cast is needed because isdigit is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (digitA && digitB) {
            std::size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) {
                ++endA;
            }
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) {
                ++endB;
            }
            // Compare the values without converting: strip leading zeros, then length, then text.
            std::size_t startA = i, startB = j;
            // The last digit is kept, so 007 becomes 7 and 000 becomes 0. Staying with text means
            // that a long run cannot overflow.
            while (startA + 1 < endA && a[startA] == '0') {
                ++startA;
            }
            while (startB + 1 < endB && b[startB] == '0') {
                ++startB;
            }
            const std::string numberA = a.substr(startA, endA - startA);
            const std::string numberB = b.substr(startB, endB - startB);
            if (numberA.size() != numberB.size()) {
                return numberA.size() < numberB.size();
            }
            if (numberA != numberB) {
                return numberA < numberB;
            }
            i = endA;
            j = endB;
        } else {
            if (a[i] != b[j]) {
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
            }
            ++i;
            ++j;
        }
    }
    // At least one string is used up here, so the shorter remainder sorts first: /dev/video comes
    // before /dev/video0 (0 characters left against 1). Paths that differ only in leading zeros,
    // such as video02 and video2, count as equal.
    return a.size() - i < b.size() - j;
}

CDeviceSource::CDeviceSource() {
    // GStreamer has to be initialised before the device monitor is made; repeated calls do no
    // harm.
    gst_init(nullptr, nullptr);
}

CameraDeviceList CDeviceSource::ListDevices() {
    CameraDeviceList devices;
    GstDeviceMonitorPtr monitor(gst_device_monitor_new());
    if (!monitor) {
        return devices;
    }
    gst_device_monitor_add_filter(monitor.get(), "Video/Source", nullptr);
    GList* found = gst_device_monitor_get_devices(monitor.get()); // probes; monitor not started
    std::vector<std::pair<SDeviceIdentity, GstDevicePtr>> sorted;
    for (GList* item = found; item != nullptr; item = item->next) {
        GstDevicePtr device(GST_DEVICE(item->data)); // the list's reference
        SDeviceIdentity identity = ReadIdentity(device.get());
        sorted.emplace_back(std::move(identity), std::move(device));
    }
    // Frees only the list cells; the smart pointers in the loop have taken over the device
    // references.
    g_list_free(found);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) {
        return DevicePathLess(x.first.strPath, y.first.strPath);
    });
    // Two providers may list the same camera; the path keeps it to one entry.
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        const std::string& path = sorted[k].first.strPath;
        // Looks only at the last kept entry and relies on the sort to bring equal paths together.
        // Devices with neither path nor name are all kept, since an empty path identifies nothing.
        if (!devices.empty() && !path.empty() && path == devices.back()->GetPath()) {
            continue;
        }
        devices.push_back(std::make_unique<CMonitoredDevice>(std::move(sorted[k].second),
                                                             std::move(sorted[k].first)));
    }
    return devices;
}

int CountVideoDevices() {
    CDeviceSource source;
    return CountVideoDevices(source);
}
