/*
 * Lets a GStreamer element carry a shared session: attaching stores a heap copy of the pointer on
 * the element, and taking moves it out once.
 */
#include "CameraSource.h"

int CountVideoDevices(CCameraSource& source) {
    return static_cast<int>(source.ListDevices().size());
}

namespace {
constexpr const char* kSessionKey = "torvane-source-session";

void DeleteSession(gpointer data) {
    delete static_cast<std::shared_ptr<void>*>(data);
}
} // namespace

void AttachSourceSession(GstElement* source, std::shared_ptr<void> session) {
    if (source != nullptr) {
        // Attaching again replaces the earlier session, which DeleteSession then releases.
        g_object_set_data_full(G_OBJECT(source), kSessionKey,
                               new std::shared_ptr<void>(std::move(session)), &DeleteSession);
    }
}

std::shared_ptr<void> TakeSourceSession(GstElement* source) {
    if (source == nullptr) {
        return nullptr;
    }
    // Stealing skips DeleteSession, so the holder has to be deleted here.
    auto* held =
        static_cast<std::shared_ptr<void>*>(g_object_steal_data(G_OBJECT(source), kSessionKey));
    if (held == nullptr) {
        return nullptr;
    }
    std::shared_ptr<void> session = std::move(*held);
    delete held;
    return session;
}
