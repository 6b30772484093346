// Test-only GStreamer plugin "torvanefakedevices": a device provider that lists the cameras of
// the description file named by TORVANE_FAKE_DEVICES (format in FakeDeviceList.h) as
// "Video/Source" devices backed by videotestsrc (FakeCamera.h).
//
// It is built in the build tree only and loaded through GST_PLUGIN_PATH; it is never installed.
// Control, for a test:
// - the file is read at every probe, so a device monitor lists what the file says at that time;
// - a line removed from the file makes that camera vanish: it is no longer listed, and its
//   running source posts a resource error and ends its stream within about 50 ms; writing the
//   line back makes it listed again, and a new source of it streams again;
// - the word "stall" in a line's extras makes the running camera drop its frames silently.
// Write the file atomically (a new file renamed over the old one) so a probe never sees half.
//
// Once loaded, the provider hides every other video device provider from device monitors (a
// v4l2 or PipeWire camera of the machine would otherwise be listed beside the test cameras).
#include "FakeCamera.h"
#include "FakeDeviceList.h"

// GST_PLUGIN_DEFINE names the package the plugin belongs to.
#define PACKAGE "torvane-tests"

#include <gst/gst.h>

namespace {

// One listed camera; keeps its line to make sources of it.
struct STorvaneFakeDevice {
    GstDevice parent;
    SFakeDeviceLine* pLine;
};
struct STorvaneFakeDeviceClass {
    GstDeviceClass parentClass;
};

struct STorvaneFakeDeviceProvider {
    GstDeviceProvider parent;
};
struct STorvaneFakeDeviceProviderClass {
    GstDeviceProviderClass parentClass;
};

GType torvane_fake_device_get_type();
GType torvane_fake_device_provider_get_type();

G_DEFINE_TYPE(STorvaneFakeDevice, torvane_fake_device, GST_TYPE_DEVICE)
G_DEFINE_TYPE(STorvaneFakeDeviceProvider, torvane_fake_device_provider, GST_TYPE_DEVICE_PROVIDER)

STorvaneFakeDevice* AsFakeDevice(gpointer object) {
    return G_TYPE_CHECK_INSTANCE_CAST(object, torvane_fake_device_get_type(), STorvaneFakeDevice);
}

GstElement* CreateElement(GstDevice* device, const gchar* name) {
    return MakeFakeCameraElement(*AsFakeDevice(device)->pLine, name);
}

void FinalizeDevice(GObject* object) {
    delete AsFakeDevice(object)->pLine;
    G_OBJECT_CLASS(torvane_fake_device_parent_class)->finalize(object);
}

void torvane_fake_device_class_init(STorvaneFakeDeviceClass* klass) {
    GST_DEVICE_CLASS(klass)->create_element = CreateElement;
    G_OBJECT_CLASS(klass)->finalize = FinalizeDevice;
}

void torvane_fake_device_init(STorvaneFakeDevice* device) {
    device->pLine = new SFakeDeviceLine;
}

// Properties as the v4l2 provider sets them, so the code reads a test camera like a real one.
GstDevice* MakeDevice(const SFakeDeviceLine& line) {
    GstCaps* caps = gst_caps_from_string(line.strCaps.c_str());
    if (caps == nullptr) {
        return nullptr;
    }
    GstStructure* properties =
        gst_structure_new("torvane-fake-device", "device.api", G_TYPE_STRING, "fake", "device.path",
                          G_TYPE_STRING, line.strPath.c_str(), nullptr);
    if (!line.strSerial.empty()) {
        gst_structure_set(properties, "device.serial", G_TYPE_STRING, line.strSerial.c_str(),
                          nullptr);
    }
    if (!line.strName.empty()) {
        gst_structure_set(properties, "device.product.name", G_TYPE_STRING, line.strName.c_str(),
                          nullptr);
    }
    gpointer object =
        g_object_new(torvane_fake_device_get_type(), "display-name", line.strName.c_str(), "caps",
                     caps, "device-class", "Video/Source", "properties", properties, nullptr);
    gst_caps_unref(caps);
    gst_structure_free(properties);
    *AsFakeDevice(object)->pLine = line;
    return GST_DEVICE(object);
}

GList* Probe(GstDeviceProvider* /*provider*/) {
    GList* devices = nullptr;
    for (const SFakeDeviceLine& line : ReadFakeDevices()) {
        if (GstDevice* device = MakeDevice(line)) {
            devices = g_list_append(devices, gst_object_ref_sink(device));
        }
    }
    return devices;
}

void torvane_fake_device_provider_class_init(STorvaneFakeDeviceProviderClass* klass) {
    GstDeviceProviderClass* providerClass = GST_DEVICE_PROVIDER_CLASS(klass);
    providerClass->probe = Probe;
    gst_device_provider_class_set_static_metadata(
        providerClass, "Test cameras", "Source/Video",
        "Lists the test cameras of the file that TORVANE_FAKE_DEVICES names", "Torvane");
}

void torvane_fake_device_provider_init(STorvaneFakeDeviceProvider* provider) {
    GList* factories = gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE);
    for (GList* item = factories; item != nullptr; item = item->next) {
        const gchar* name = GST_OBJECT_NAME(item->data);
        if (g_strcmp0(name, "torvanefakedeviceprovider") != 0 &&
            gst_device_provider_factory_has_classes(GST_DEVICE_PROVIDER_FACTORY(item->data),
                                                    "Video")) {
            gst_device_provider_hide_provider(GST_DEVICE_PROVIDER(provider), name);
        }
    }
    gst_plugin_feature_list_free(factories);
}

gboolean InitPlugin(GstPlugin* plugin) {
    return gst_device_provider_register(plugin, "torvanefakedeviceprovider", GST_RANK_PRIMARY,
                                        torvane_fake_device_provider_get_type());
}

} // namespace

GST_PLUGIN_DEFINE(GST_VERSION_MAJOR, GST_VERSION_MINOR, torvanefakedevices,
                  "Test cameras from a description file", InitPlugin, "1.0", "Proprietary",
                  "torvane-tests", "https://localhost/torvane")
