#pragma once
// The health of one camera slot, decided from what the station sees at each frame tick. Pure
// logic: the caller passes the time and the reading, so a test drives it with a fake clock.
#include <cstdint>

enum class ESlotHealth {
    kLive,        // new frames arrive and the service says the camera is live
    kNoSignal,    // no new frame for kStallNs, or the camera is not live
    kServiceDown, // the status section is missing or refused, or its service is not alive
    // Decided from the sections' owners, never by CSlotHealth: a section under the station's
    // name belongs to another user, so no pictures (frame) or no health (status) can be read.
    kFrameSectionHeld,
    kStatusSectionHeld,
    // Decided by CHealthMonitor from the service's own word: it found no camera for the slot
    // (none at all, too few, or the bound one is absent), so the slot is not live.
    kNoCamera,
};

// What the station saw of one slot at one tick.
struct SSlotReading {
    bool bServiceUp = false;   // section mapped and its service alive; the rest counts only then
    std::uint64_t nFrames = 0; // PublishedFrames of the slot
    std::uint32_t nState = 0;  // ECaptureState; only kLive (1) is live
    // The camera takes a frame only when triggered (status nTriggerMode not free run): a live
    // camera without new frames is waiting, not stalled.
    bool bWaitsForTrigger = false;
};

class CSlotHealth {
public:
    static constexpr std::int64_t kStallNs = 1000000000; // 1 s without a new frame
    static constexpr std::int64_t kRateWindowNs = 1000000000;

    // Takes the reading made at `nowNs` (a monotonic clock; never going back) and returns the
    // health. Any change of the frame count is a new frame (a restarted service counts from 0
    // again). A slot is live only once a new frame has been seen: a count that has not moved
    // since the station first looked proves nothing.
    ESlotHealth Update(std::int64_t nowNs, const SSlotReading& reading);

    ESlotHealth Health() const { return m_health; }
    // Frames per second over the last whole window of about 1 s; 0 before the first window
    // and while the service is down.
    double FramesPerSecond() const { return m_dRate; }
    // Nanoseconds from the last new frame to `nowNs`; -1 while none has been seen.
    std::int64_t FrameAgeNs(std::int64_t nowNs) const;

private:
    ESlotHealth m_health = ESlotHealth::kServiceDown;
    bool m_bSeen = false;     // m_nFrames holds a reading
    bool m_bHasFrame = false; // a change of the count has been seen
    std::uint64_t m_nFrames = 0;
    std::int64_t m_nFrameNs = 0; // when the count last changed
    bool m_bWindow = false;
    std::int64_t m_nWindowNs = 0;
    std::uint64_t m_nWindowFrames = 0;
    double m_dRate = 0.0;
};
