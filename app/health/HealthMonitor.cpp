/*
 * Turns the capture service's status section into a health per slot. Poll does all the reading: at
 * intervals it maps the section and checks the service, and at each tick it hands every slot's
 * CSlotHealth one reading. The getters only return what the last Poll left behind.
 */
#include "HealthMonitor.h"

#include "CaptureStatus.h"
#include "Diagnostics.h"
#include "SectionOwner.h"

static_assert(kCaptureStatusSlots == 2, "one CSlotHealth per slot");

CHealthMonitor::CHealthMonitor(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock(CaptureClockNs)),
      m_pReader(std::make_unique<CCaptureStatusReader>()) {}

CHealthMonitor::~CHealthMonitor() = default;

void CHealthMonitor::Poll() {
    const std::int64_t now = m_clock();
    m_nPollNs = now;
    // m_bChecked forces the first check whatever the clock's start value. Between checks
    // m_bServiceUp is reused, so a service's death can go unnoticed for up to 200 ms.
    if (!m_bChecked || now - m_nCheckNs >= kServiceCheckNs) {
        m_bChecked = true;
        m_nCheckNs = now;
        const bool mapped = m_pReader->Map();
        if (mapped)
            NoteCameras(); // read before a dead service's section is let go
        m_bServiceUp = mapped && m_pReader->IsServiceAlive();
        if (!m_bServiceUp)
            m_pReader->Unmap();
        // Has to follow the update of m_bServiceUp, which it consults.
        CheckStatusOwner();
    }
    const SCaptureStatus* status = m_pReader->Get();
    for (int slot = 0; slot < kCaptureStatusSlots; ++slot) {
        SSlotReading reading;
        reading.bServiceUp = m_bServiceUp && status != nullptr;
        if (reading.bServiceUp) {
            reading.nFrames = PublishedFrames(*status, slot);
            reading.nState = status->slotStatus[slot].nState.load(std::memory_order_acquire);
            reading.bWaitsForTrigger =
                status->slotStatus[slot].nTriggerMode.load(std::memory_order_acquire) != 0;
        }
        m_slots[slot].Update(now, reading);
    }
}

// The flags outlive the service: after kNoDevice, its end and a restart with kOpening, the slot
// still reads kNoCamera instead of flickering.
void CHealthMonitor::NoteCameras() {
    const SCaptureStatus* status = m_pReader->Get();
    if (!status)
        return;
    for (int slot = 0; slot < kCaptureStatusSlots; ++slot) {
        const auto state = static_cast<ECaptureState>(
            status->slotStatus[slot].nState.load(std::memory_order_acquire));
        // A (re)starting service says kOpening first: that proves nothing either way.
        if (state == ECaptureState::kNoDevice)
            m_bNoCamera[slot] = true;
        else if (state == ECaptureState::kLive || state == ECaptureState::kStopped)
            m_bNoCamera[slot] = false;
    }
}

void CHealthMonitor::CheckStatusOwner() {
    const std::string name = GetCaptureStatusName();
    uid_t owner = 0;
    const bool held = !m_bServiceUp && IsHeldByAnotherUser(name, &owner);
    if (held && !m_bStatusHeld)
        Report("capture status section %s is held by another user (uid %u): camera health "
               "cannot be read\n",
               name.c_str(), static_cast<unsigned>(owner));
    // Kept so that the next check reports only a change from free to held.
    m_bStatusHeld = held;
}

ESlotHealth CHealthMonitor::Health(int slot) const {
    if (m_bStatusHeld)
        return ESlotHealth::kStatusSectionHeld;
    if (slot < 0 || slot >= kCaptureStatusSlots)
        return ESlotHealth::kServiceDown;
    const ESlotHealth health = m_slots[slot].Health();
    // A live slot overrides the flag, which is refreshed only at the service check and may lag
    // behind.
    return health != ESlotHealth::kLive && m_bNoCamera[slot] ? ESlotHealth::kNoCamera : health;
}

double CHealthMonitor::FramesPerSecond(int slot) const {
    return slot >= 0 && slot < kCaptureStatusSlots ? m_slots[slot].FramesPerSecond() : 0.0;
}

std::int64_t CHealthMonitor::FrameAgeMs(int slot) const {
    if (slot < 0 || slot >= kCaptureStatusSlots)
        return -1;
    const std::int64_t age = m_slots[slot].FrameAgeNs(m_nPollNs);
    // The sign is tested before dividing, since -1 / 1000000 is 0 and would pass for a brand-new
    // frame. 33400000 ns gives 33 ms.
    return age < 0 ? -1 : age / 1000000;
}
