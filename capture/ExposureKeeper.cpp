/*
 * Brings stored exposure and gain to the open cameras and passes on what they took. Attach, and a
 * Poll that finds changed files, both lead to Apply, which hands over the stored values, keeps the
 * read-back in the slot, publishes it if there is a status section, and then lets Report speak.
 * The source pointer is only borrowed, and null marks a slot with nothing attached.
 */
#include "ExposureKeeper.h"

#include "SourceControls.h"

#include <memory>

namespace {

bool IsSlot(int slot) {
    return slot == 0 || slot == 1;
}

// Names only what is unsupported or differs from the request, so an empty text means both values
// were taken as asked. A request of 50 ms read back as 48 gives "took exposure 48 ms for 50 ms".
std::string Describe(const SControlReadBack& r) {
    std::string text;
    if ((r.nFlags & kControlExposureSupported) == 0) {
        text += "has no exposure control";
    } else if (r.nExposureActual != r.nExposureRequested) {
        text += "took exposure " + std::to_string(r.nExposureActual) + " ms for " +
                std::to_string(r.nExposureRequested) + " ms";
    }
    std::string gain;
    if ((r.nFlags & kControlGainSupported) == 0) {
        gain = "has no gain control";
    } else if (r.nGainActual != r.nGainRequested) {
        gain = "took gain " + std::to_string(r.nGainActual) + " for " +
               std::to_string(r.nGainRequested);
    }
    if (!gain.empty()) {
        text += (text.empty() ? "" : ", ") + gain;
    }
    return text;
}

} // namespace

CExposureKeeper::CExposureKeeper(std::string appFolder, std::string setupPath, SayFunction say)
    : m_watch(std::move(appFolder), std::move(setupPath)), m_say(std::move(say)) {}

void CExposureKeeper::Attach(int slot, GstElement* source, const std::string& cameraName) {
    if (!IsSlot(slot)) {
        return;
    }
    m_slots[slot].pSource = source;
    m_slots[slot].strName = cameraName;
    // Forgets the previous camera's diagnostic, so that a newly attached camera with the same
    // shortcoming is reported again.
    m_slots[slot].strReported.clear();
    m_watch.Poll(); // the newest values, whether or not the interval has passed
    m_nLastPollNs = CaptureClockNs();
    Apply(slot);
}

void CExposureKeeper::Detach(int slot) {
    if (!IsSlot(slot)) {
        return;
    }
    m_slots[slot].pSource = nullptr;
    m_slots[slot].readBack = SControlReadBack();
    Publish(slot);
}

void CExposureKeeper::Poll() {
    const std::int64_t now = CaptureClockNs();
    // Zero means that no look has happened yet, so the first call does not wait for the interval.
    if (m_nLastPollNs != 0 && now - m_nLastPollNs < kPollIntervalNs) {
        return;
    }
    m_nLastPollNs = now;
    if (!m_watch.Poll()) {
        return;
    }
    for (int slot = 0; slot < 2; ++slot) {
        if (m_slots[slot].pSource != nullptr) {
            Apply(slot);
        }
    }
}

void CExposureKeeper::Apply(int slot) {
    SSlot& target = m_slots[slot];
    const std::unique_ptr<CControlDevice> device = FindControlDevice(target.pSource);
    target.readBack = ApplyStoredExposure(device.get(), m_watch.ForSlot(slot));
    Publish(slot);
    // A source without any reachable controls (another kind of source element) shows as "not
    // supported" in the status section only; a device with controls says what it lacks.
    if (device) {
        Report(slot);
    }
}

void CExposureKeeper::Publish(int slot) {
    if (SCaptureStatus* status = GetWrittenCaptureStatus()) {
        WriteControlStatus(*status, slot, m_slots[slot].readBack);
    }
}

void CExposureKeeper::Report(int slot) {
    SSlot& target = m_slots[slot];
    const std::string text = Describe(target.readBack);
    if (text == target.strReported) {
        return;
    }
    // An empty text is remembered too, so a deviation that goes away and comes back is reported a
    // second time.
    target.strReported = text;
    if (!text.empty() && m_say) {
        m_say("slot " + std::to_string(slot) + " (" + target.strName + ") " + text);
    }
}
