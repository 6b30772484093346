/*
 * Builds the bin of one test camera and ties its stream to the description file.
 * MakeFakeCameraElement sorts the offered caps into raw and JPEG, chains the elements behind one
 * ghost pad and then hangs OnBuffer on the source's own pad, with an SPresenceWatch as its data.
 * From then on the streaming thread runs OnBuffer for each frame, which rereads the file when its
 * interval is over and then passes the frame, drops it or ends the stream. Once attached, the
 * watch is used by the probe alone, so it has no lock.
 */
#include "FakeCamera.h"

namespace {

constexpr gint64 kCheckIntervalUs = 50000;

// What the streaming thread of one camera knows about its line; owned by the pad probe.
struct SPresenceWatch {
    std::string strPath;
    // Zero is already past on the monotonic clock, so the first frame checks the file.
    gint64 nNextCheckUs = 0;
    bool bStall = false;
};

// GStreamer calls this when the probe is removed or its pad goes, so nobody else may delete the
// watch.
void FreeWatch(gpointer data) {
    delete static_cast<SPresenceWatch*>(data);
}

GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer data) {
    auto* watch = static_cast<SPresenceWatch*>(data);
    const gint64 now = g_get_monotonic_time();
    if (now >= watch->nNextCheckUs) {
        watch->nNextCheckUs = now + kCheckIntervalUs;
        bool present = false;
        for (const SFakeDeviceLine& line : ReadFakeDevices()) {
            if (line.strPath == watch->strPath) {
                present = true;
                // The loop runs on after a match: if two lines share a path, the last one decides.
                watch->bStall = line.bStall;
            }
        }
        if (!present) {
            GstElement* source = GST_ELEMENT(GST_PAD_PARENT(pad));
            GST_ELEMENT_ERROR(source, RESOURCE, READ,
                              ("Camera %s has gone.", watch->strPath.c_str()),
                              ("its line left the description file"));
            // With GST_PAD_PROBE_HANDLED the buffer belongs to the probe, so its reference is
            // dropped here or it would leak. The flow return is what the source gets back from its
            // push.
            gst_buffer_unref(GST_PAD_PROBE_INFO_BUFFER(info));
            GST_PAD_PROBE_INFO_FLOW_RETURN(info) = GST_FLOW_ERROR;
            return GST_PAD_PROBE_HANDLED;
        }
    }
    // Between checks the last flag read still holds. A dropped frame counts as success for the
    // source, so it keeps producing.
    return watch->bStall ? GST_PAD_PROBE_DROP : GST_PAD_PROBE_OK;
}

// Sets "key=value" on the element when it has such a property; other words are ignored.
void SetProperty(GstElement* element, const std::string& assignment) {
    const std::size_t equals = assignment.find('=');
    const std::string key = assignment.substr(0, equals);
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), key.c_str()) != nullptr) {
        gst_util_set_object_arg(G_OBJECT(element), key.c_str(),
                                assignment.substr(equals + 1).c_str());
    }
}

} // namespace

GstElement* MakeFakeCameraElement(const SFakeDeviceLine& device, const gchar* name) {
    GstCaps* offered = gst_caps_from_string(device.strCaps.c_str());
    if (offered == nullptr) {
        return nullptr;
    }
    // A camera that offers any raw format is served raw; one that offers only JPEG encodes.
    GstCaps* raw = gst_caps_new_empty();
    GstCaps* jpeg = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(offered); ++i) {
        const GstStructure* structure = gst_caps_get_structure(offered, i);
        if (gst_structure_has_name(structure, "video/x-raw")) {
            gst_caps_append_structure(raw, gst_structure_copy(structure));
        } else if (gst_structure_has_name(structure, "image/jpeg")) {
            gst_caps_append_structure(jpeg, gst_structure_copy(structure));
        }
    }
    gst_caps_unref(offered);
    // Raw wins when both are offered: "image/jpeg; video/x-raw" is served raw. Structures of other
    // types are left out, and caps with nothing else give nullptr.
    const bool encode = gst_caps_is_empty(raw) && !gst_caps_is_empty(jpeg);
    if (gst_caps_is_empty(raw) && !encode) {
        gst_caps_unref(raw);
        gst_caps_unref(jpeg);
        return nullptr;
    }

    GstElement* bin = gst_bin_new(name);
    GstElement* source = gst_element_factory_make("videotestsrc", "source");
    GstElement* encoder = encode ? gst_element_factory_make("jpegenc", "encoder") : nullptr;
    GstElement* filter = gst_element_factory_make("capsfilter", "offered");
    if (source == nullptr || filter == nullptr || (encode && encoder == nullptr)) {
        for (GstElement* element : {bin, source, encoder, filter}) {
            if (element != nullptr) {
                // The new elements are still floating; sinking the reference first makes the unref
                // free them.
                gst_object_unref(gst_object_ref_sink(element));
            }
        }
        gst_caps_unref(raw);
        gst_caps_unref(jpeg);
        return nullptr;
    }
    g_object_set(source, "is-live", TRUE, nullptr);
    for (const std::string& assignment : device.properties) {
        SetProperty(source, assignment);
    }
    g_object_set(filter, "caps", encode ? jpeg : raw, nullptr);
    gst_caps_unref(raw);
    gst_caps_unref(jpeg);

    gst_bin_add_many(GST_BIN(bin), source, filter, nullptr);
    bool linked = false;
    if (encode) {
        gst_bin_add(GST_BIN(bin), encoder);
        linked = gst_element_link_many(source, encoder, filter, nullptr);
    } else {
        linked = gst_element_link(source, filter);
    }
    if (!linked) {
        // The bin owns its children by now, so releasing it frees them too.
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    GstPad* output = gst_element_get_static_pad(filter, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", output));
    gst_object_unref(output);

    auto* watch = new SPresenceWatch;
    watch->strPath = device.strPath;
    watch->bStall = device.bStall;
    GstPad* produced = gst_element_get_static_pad(source, "src");
    gst_pad_add_probe(produced, GST_PAD_PROBE_TYPE_BUFFER, OnBuffer, watch, FreeWatch);
    gst_object_unref(produced);
    return bin;
}
