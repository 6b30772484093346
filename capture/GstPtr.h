#pragma once
// Owning pointers for the GStreamer and GLib objects the camera layer holds, so that every
// path out of a function drops its references.
#include <gst/gst.h>
#include <memory>

struct CGstObjectUnref {
    void operator()(gpointer object) const { gst_object_unref(object); }
};
struct CGstCapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct CGstSampleUnref {
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};
struct CGstMessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct CGErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct CGFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

using GstElementPtr = std::unique_ptr<GstElement, CGstObjectUnref>;
using GstDevicePtr = std::unique_ptr<GstDevice, CGstObjectUnref>;
using GstDeviceMonitorPtr = std::unique_ptr<GstDeviceMonitor, CGstObjectUnref>;
using GstBusPtr = std::unique_ptr<GstBus, CGstObjectUnref>;
using GstPadPtr = std::unique_ptr<GstPad, CGstObjectUnref>;
using GstCapsPtr = std::unique_ptr<GstCaps, CGstCapsUnref>;
using GstSamplePtr = std::unique_ptr<GstSample, CGstSampleUnref>;
using GstMessagePtr = std::unique_ptr<GstMessage, CGstMessageUnref>;
using GErrorPtr = std::unique_ptr<GError, CGErrorFree>;
using GCharPtr = std::unique_ptr<gchar, CGFree>;

// Takes over a floating reference (a freshly made element) so that the pointer owns it.
inline GstElementPtr AdoptElement(GstElement* element) {
    return GstElementPtr(element != nullptr ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr);
}
