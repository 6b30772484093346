/*
 * Judges one slot from successive readings, keeping the time of the last count change apart from
 * the window that measures the rate.
 */
#include "SlotHealth.h"

#include "CaptureStatus.h"

ESlotHealth CSlotHealth::Update(std::int64_t nowNs, const SSlotReading& reading) {
    if (!reading.bServiceUp) {
        // Drops the window so the outage is not averaged into the next rate; the last frame's time
        // stays, so its age keeps growing.
        m_bWindow = false;
        m_dRate = 0.0;
        m_health = ESlotHealth::kServiceDown;
        return m_health;
    }
    if (m_bSeen && reading.nFrames != m_nFrames) {
        m_bHasFrame = true;
        m_nFrameNs = nowNs;
    }
    m_bSeen = true;
    m_nFrames = reading.nFrames;

    // A smaller count must restart the window, as the unsigned subtraction below would wrap.
    if (!m_bWindow || reading.nFrames < m_nWindowFrames) {
        m_bWindow = true; // first window, or the service counts from 0 again
        m_nWindowNs = nowNs;
        m_nWindowFrames = reading.nFrames;
    } else if (nowNs - m_nWindowNs >= kRateWindowNs) {
        // 30 frames in 1.005 s give 29.85.
        m_dRate = static_cast<double>(reading.nFrames - m_nWindowFrames) * 1e9 /
                  static_cast<double>(nowNs - m_nWindowNs);
        m_nWindowNs = nowNs;
        m_nWindowFrames = reading.nFrames;
    }

    const bool live = reading.nState == static_cast<std::uint32_t>(ECaptureState::kLive);
    const bool fresh = m_bHasFrame && nowNs - m_nFrameNs < kStallNs;
    m_health =
        live && (fresh || reading.bWaitsForTrigger) ? ESlotHealth::kLive : ESlotHealth::kNoSignal;
    return m_health;
}

std::int64_t CSlotHealth::FrameAgeNs(std::int64_t nowNs) const {
    return m_bHasFrame ? nowNs - m_nFrameNs : -1;
}
