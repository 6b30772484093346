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
    if (!m_bChecked || now - m_nCheckNs >= kServiceCheckNs) {
        m_bChecked = true;
        m_nCheckNs = now;
        m_bServiceUp = m_pReader->Map() && m_pReader->IsServiceAlive();
        if (!m_bServiceUp)
            m_pReader->Unmap();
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

void CHealthMonitor::CheckStatusOwner() {
    const std::string name = GetCaptureStatusName();
    uid_t owner = 0;
    const bool held = !m_bServiceUp && IsHeldByAnotherUser(name, &owner);
    if (held && !m_bStatusHeld)
        Report("capture status section %s is held by another user (uid %u): camera health "
               "cannot be read\n",
               name.c_str(), static_cast<unsigned>(owner));
    m_bStatusHeld = held;
}

ESlotHealth CHealthMonitor::Health(int slot) const {
    if (m_bStatusHeld)
        return ESlotHealth::kStatusSectionHeld;
    return slot >= 0 && slot < kCaptureStatusSlots ? m_slots[slot].Health()
                                                   : ESlotHealth::kServiceDown;
}

double CHealthMonitor::FramesPerSecond(int slot) const {
    return slot >= 0 && slot < kCaptureStatusSlots ? m_slots[slot].FramesPerSecond() : 0.0;
}

std::int64_t CHealthMonitor::FrameAgeMs(int slot) const {
    if (slot < 0 || slot >= kCaptureStatusSlots)
        return -1;
    const std::int64_t age = m_slots[slot].FrameAgeNs(m_nPollNs);
    return age < 0 ? -1 : age / 1000000;
}
