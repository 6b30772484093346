/*
 * Stores a 64-bit number in the "part" field of a custom GStreamer meta and reads it back; both
 * functions register the meta type first, because GStreamer looks custom metas up by registered
 * name.
 */
#include "FramePartMeta.h"

namespace {

constexpr const char* kMetaName = "TorvanePartMeta";

// Registered once per process; without tags, so elements that copy metas keep it.
void RegisterMeta() {
    static const gchar* noTags[] = {nullptr};
    // Initialising a function-local static is thread-safe, so concurrent first calls still
    // register the name once.
    static const GstMetaInfo* info =
        gst_meta_register_custom(kMetaName, noTags, nullptr, nullptr, nullptr);
    (void)info;
}

} // namespace

void AttachPartNumber(GstBuffer* buffer, std::int64_t partNumber) {
    RegisterMeta();
    GstCustomMeta* meta = gst_buffer_add_custom_meta(buffer, kMetaName);
    if (meta != nullptr) {
        gst_structure_set(gst_custom_meta_get_structure(meta), "part", G_TYPE_INT64,
                          static_cast<gint64>(partNumber), nullptr);
    }
}

std::int64_t ReadPartNumber(GstBuffer* buffer) {
    RegisterMeta();
    GstCustomMeta* meta =
        buffer != nullptr ? gst_buffer_get_custom_meta(buffer, kMetaName) : nullptr;
    gint64 part = 0;
    // A null buffer, a missing meta and a meta without a 64-bit "part" field all give 0.
    if (meta == nullptr ||
        !gst_structure_get_int64(gst_custom_meta_get_structure(meta), "part", &part)) {
        return 0;
    }
    return part;
}
