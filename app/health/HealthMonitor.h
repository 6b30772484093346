#pragma once
// Reads the capture status section once per frame tick and keeps the health, frame rate and
// frame age of both slots. GUI thread (or any single thread).
//
// Per tick it costs two atomic loads per slot; mapping the section and asking whether its
// service is alive (a /proc read) happen at most every kServiceCheckNs. A section that is
// missing, refused (size, owner, mode, magic) or whose service is not alive makes every slot
// kServiceDown; the mapping is then dropped, so a section made anew is found at a later check.
// A status section that belongs to another user makes every slot kStatusSectionHeld instead,
// said once in the log. A slot for which the service last said it found no camera (it then
// ends, and is restarted every 2 s) reads kNoCamera instead of kServiceDown or kNoSignal until
// the service says it has a camera for the slot.
#include "SlotHealth.h"

#include <cstdint>
#include <functional>
#include <memory>

class CCaptureStatusReader;

class CHealthMonitor {
public:
    using Clock = std::function<std::int64_t()>; // monotonic nanoseconds
    static constexpr std::int64_t kServiceCheckNs = 200000000;

    // Without a clock: CaptureClockNs.
    explicit CHealthMonitor(Clock clock = {});
    ~CHealthMonitor();
    CHealthMonitor(const CHealthMonitor&) = delete;
    CHealthMonitor& operator=(const CHealthMonitor&) = delete;

    // Tests drive the monitor with a clock of their own.
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    std::int64_t Now() const { return m_clock(); }

    // One look at the section; call once per frame tick.
    void Poll();

    // For slot 0 or 1; another slot reads as kServiceDown, 0 fps, age -1.
    ESlotHealth Health(int slot) const;
    double FramesPerSecond(int slot) const;
    // Milliseconds since the slot's last new frame at the last Poll; -1 while none was seen.
    std::int64_t FrameAgeMs(int slot) const;
    bool IsServiceUp() const { return m_bServiceUp; }
    bool IsStatusSectionHeld() const { return m_bStatusHeld; }

private:
    // Notes (and says once) whether the status section's name is another user's object.
    void CheckStatusOwner();
    // Notes from the slots' states whether the service found a camera for each.
    void NoteCameras();

    Clock m_clock;
    std::unique_ptr<CCaptureStatusReader> m_pReader;
    bool m_bServiceUp = false;
    bool m_bStatusHeld = false; // the section's name belongs to another user's object
    bool m_bChecked = false;
    std::int64_t m_nCheckNs = 0;
    std::int64_t m_nPollNs = 0;
    CSlotHealth m_slots[2];               // kCaptureStatusSlots
    bool m_bNoCamera[2] = {false, false}; // the service said it found no camera for the slot
};
