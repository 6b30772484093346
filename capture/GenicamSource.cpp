/*
 * Lists the cameras Aravis finds and opens one on demand. Listing copies each camera's texts into
 * a CGenicamDevice, so it opens no camera and keeps no pointer into Aravis's list. Configure must
 * come before CreateSourceElement for its options to count, as that call opens the camera and
 * hands out its appsrc. CCombinedSource joins the lists of two sources.
 */
#include "GenicamSource.h"

#include "DeviceSource.h"
#include "GenicamCamera.h"
#include "GenicamLock.h"

#include <algorithm>
#include <arv.h>

std::mutex& GenicamSystemLock() {
    // Made on the first call, which C++ guards against concurrent callers, so it is ready whatever
    // the order of static initialisation.
    static std::mutex lock;
    return lock;
}

namespace {

// Building a std::string from a null pointer is undefined, so a missing text becomes an empty one.
std::string Text(const char* text) {
    return text != nullptr ? text : "";
}

class CGenicamDevice : public CCameraDevice {
public:
    CGenicamDevice(std::string id, std::string name, std::string serial, std::string address)
        : m_strId(std::move(id)), m_strName(std::move(name)), m_strSerial(std::move(serial)),
          m_strAddress(std::move(address)) {}

    std::string GetName() const override { return m_strId; }
    std::string GetPath() const override { return m_strId; }
    std::string GetDisplayName() const override { return m_strName; }
    std::string GetSerial() const override { return m_strSerial; }
    std::string GetAddress() const override { return m_strAddress; }
    // The camera's format is known only once it is opened; the pipeline takes what comes.
    GstCapsPtr GetCaps() const override { return nullptr; }
    void Configure(const SCameraOptions& options) override { m_options = options; }
    bool DeliversOnTrigger() const override { return m_options.eTrigger != ETriggerMode::kFree; }
    std::string GetOpenError() const override { return m_strOpenError; }

    GstElementPtr CreateSourceElement() const override {
        // Cleared first, so that GetOpenError does not show the reason of an earlier attempt. It
        // is mutable because this method is const.
        m_strOpenError.clear();
        const std::shared_ptr<CGenicamCamera> camera =
            CGenicamCamera::Open(m_strId, m_options, m_strOpenError);
        return CGenicamCamera::MakeSourceElement(camera);
    }

private:
    std::string m_strId;
    std::string m_strName;
    std::string m_strSerial;
    std::string m_strAddress;
    SCameraOptions m_options;
    mutable std::string m_strOpenError;
};

} // namespace

CGenicamSource::CGenicamSource() {
    gst_init(nullptr, nullptr);
}

CameraDeviceList CGenicamSource::ListDevices() {
    std::vector<std::unique_ptr<CGenicamDevice>> found;
    {
        // Held over the whole loop: index k is valid only while no other call rewrites the list.
        // The sort below works on copies and needs no lock.
        std::lock_guard<std::mutex> guard(GenicamSystemLock());
        arv_update_device_list();
        const unsigned int count = arv_get_n_devices();
        for (unsigned int k = 0; k < count; ++k) {
            const std::string id = Text(arv_get_device_id(k));
            if (id.empty()) {
                // The id is what a camera is opened by, so an entry without one is left out.
                continue;
            }
            std::string name = Text(arv_get_device_vendor(k));
            const std::string model = Text(arv_get_device_model(k));
            name += (name.empty() || model.empty() ? "" : " ") + model;
            found.push_back(std::make_unique<CGenicamDevice>(
                id, name, Text(arv_get_device_serial_nbr(k)), Text(arv_get_device_address(k))));
        }
    }
    // Makes the order depend on the ids and not on the order in which cameras were found.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return DevicePathLess(a->GetPath(), b->GetPath());
    });
    CameraDeviceList devices;
    for (auto& device : found) {
        devices.push_back(std::move(device));
    }
    return devices;
}

CameraDeviceList CCombinedSource::ListDevices() {
    CameraDeviceList devices = m_first->ListDevices();
    CameraDeviceList more = m_second->ListDevices();
    // Appended as they come: the second list follows the first whole, and a camera found by both
    // sources appears twice.
    for (auto& device : more) {
        devices.push_back(std::move(device));
    }
    return devices;
}
