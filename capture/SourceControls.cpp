/*
 * Picks the control device for a source element by trying simulated controls, then a GenICam
 * camera, then an integer "device-fd" property. The first match wins.
 */
#include "SourceControls.h"

#include "GenicamCamera.h"
#include "GenicamControls.h"
#include "SimulatedExposure.h"
#include "V4l2Controls.h"

#include <gst/gst.h>

std::unique_ptr<CControlDevice> FindControlDevice(GstElement* source) {
    if (source == nullptr) {
        return nullptr;
    }
    if (std::shared_ptr<CSimulatedControls> simulated = FindSimulatedControls(source)) {
        return std::make_unique<CSimulatedControlDevice>(std::move(simulated));
    }
    if (CGenicamCamera* genicam = CGenicamCamera::FindFeeding(source)) {
        return std::make_unique<CGenicamControlDevice>(genicam->Device());
    }
    // The property is looked up before it is read, because g_object_get on an unknown name logs a
    // warning and leaves fd untouched.
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(source), "device-fd");
    if (property == nullptr || G_PARAM_SPEC_VALUE_TYPE(property) != G_TYPE_INT) {
        return nullptr;
    }
    gint fd = -1;
    g_object_get(source, "device-fd", &fd, nullptr);
    if (fd < 0) {
        return nullptr;
    }
    return std::make_unique<CV4l2ControlDevice>(fd);
}
