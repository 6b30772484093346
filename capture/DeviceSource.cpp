#include "DeviceSource.h"

#include <algorithm>
#include <cctype>

namespace {

// The device's path as its provider names it; the display name when it names none.
std::string DevicePath(GstDevice* device) {
    std::string path;
    if (GstStructure* properties = gst_device_get_properties(device)) {
        for (const char* key : {"device.path", "api.v4l2.path", "object.path"}) {
            if (const gchar* value = gst_structure_get_string(properties, key)) {
                path = value;
                break;
            }
        }
        gst_structure_free(properties);
    }
    if (path.empty()) {
        GCharPtr name(gst_device_get_display_name(device));
        path = name ? name.get() : "";
    }
    return path;
}

class CMonitoredDevice : public CCameraDevice {
public:
    CMonitoredDevice(GstDevicePtr device, std::string path)
        : m_device(std::move(device)), m_strPath(std::move(path)) {}

    std::string GetName() const override { return m_strPath; }
    GstCapsPtr GetCaps() const override { return GstCapsPtr(gst_device_get_caps(m_device.get())); }
    GstElementPtr CreateSourceElement() const override {
        return AdoptElement(gst_device_create_element(m_device.get(), nullptr));
    }

private:
    GstDevicePtr m_device;
    std::string m_strPath;
};

} // namespace

bool DevicePathLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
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
    return a.size() - i < b.size() - j;
}

CDeviceSource::CDeviceSource() {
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
    std::vector<std::pair<std::string, GstDevicePtr>> sorted;
    for (GList* item = found; item != nullptr; item = item->next) {
        GstDevicePtr device(GST_DEVICE(item->data)); // the list's reference
        std::string path = DevicePath(device.get());
        sorted.emplace_back(std::move(path), std::move(device));
    }
    g_list_free(found);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& x, const auto& y) { return DevicePathLess(x.first, y.first); });
    // Two providers may list the same camera; the path keeps it to one entry.
    for (std::size_t k = 0; k < sorted.size(); ++k) {
        if (k > 0 && !sorted[k].first.empty() && sorted[k].first == sorted[k - 1].first) {
            continue;
        }
        devices.push_back(
            std::make_unique<CMonitoredDevice>(std::move(sorted[k].second), sorted[k].first));
    }
    return devices;
}

int CountVideoDevices() {
    CDeviceSource source;
    return CountVideoDevices(source);
}
