#pragma once
// Keeps the cameras of the two slots at their stored exposure and gain: applies the values
// when a camera opens and again whenever "BMP.ini" (or the current product) changes, and
// writes what each camera took into the capture status section (when this process has made
// one). A camera whose controls can be reached but lacks one, or takes another value, is told
// to `say` (one line without the program's prefix), once per change; a source without any
// controls (not a V4L2 device) is reported in the status section only.
//
// One thread per object: the thread that opens, grabs from and closes the attached cameras,
// and the only one that writes their slots' info fields (the sequence lock has one writer).
// A service with a thread per slot gives each slot a keeper of its own.
#include "ControlStatus.h"
#include "ExposureSettings.h"

#include <cstdint>
#include <functional>
#include <string>

typedef struct _GstElement GstElement;

class CExposureKeeper {
public:
    // How often Poll looks at the files.
    static constexpr std::int64_t kPollIntervalNs = 200000000;

    // `appFolder` (ending in "/") and `setupPath` locate "BMP.ini" (ExposureSettings.h).
    using SayFunction = std::function<void(const std::string& line)>;
    CExposureKeeper(std::string appFolder, std::string setupPath, SayFunction say);

    // The camera of `slot` now runs with `source`, its pipeline's source element, which must
    // stay alive until Detach or the next Attach of the slot. Applies the stored values at once.
    void Attach(int slot, GstElement* source, const std::string& cameraName);
    // Before the slot's camera closes: nothing is applied to it any more and the slot's
    // read-back becomes unknown.
    void Detach(int slot);
    // Looks at the files when kPollIntervalNs has passed since the last look, and applies the
    // new values to every attached camera after a change. Cheap: call it every cycle.
    void Poll();

    const SControlReadBack& GetReadBack(int slot) const { return m_slots[slot].readBack; }

private:
    struct SSlot {
        GstElement* pSource = nullptr;
        std::string strName;
        SControlReadBack readBack;
        std::string strReported; // the last diagnostic, so it is given once
    };
    void Apply(int slot);
    void Publish(int slot);
    void Report(int slot);

    CExposureSettingsWatch m_watch;
    SayFunction m_say;
    std::int64_t m_nLastPollNs = 0;
    SSlot m_slots[2];
};
