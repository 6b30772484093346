/*
 * Turns a part's verdict into output lines and holds them for one timer period. m_nHeld remembers
 * the lines the last pulse set, so that Clear, the next Pulse and suspending switch off just
 * those.
 */
#include "OutputPulse.h"

#include "OutputCard.h"

namespace {
constexpr std::uint16_t kVerdictLines = 0x3F | (1u << kMeasureNgLine);
}

std::uint16_t PartOutputLines(const SInspectedPart& part) {
    std::uint16_t lines = 0;
    for (int c = 0; c < 3; ++c)
        if (part.bCameraInspected[c])
            lines |= 1u << (2 * c + (part.bCameraOk[c] ? 0 : 1));
    if (!part.bPartOk)
        lines |= 1u << kMeasureNgLine;
    return lines;
}

COutputPulse::COutputPulse(COutputCard* card, int pulseMs, QObject* parent)
    : QObject(parent), m_pCard(card) {
    m_clear.setSingleShot(true);
    m_clear.setTimerType(Qt::PreciseTimer);
    m_clear.setInterval(pulseMs);
    connect(&m_clear, &QTimer::timeout, this, &COutputPulse::Clear);
}

void COutputPulse::Pulse(const SInspectedPart& part) {
    if (m_bSuspended || !m_pCard)
        return;
    const std::uint16_t lines = PartOutputLines(part);
    m_pCard->SetOutputBits(static_cast<std::uint16_t>(kVerdictLines & (m_nHeld | lines)), lines);
    m_nHeld = lines;
    m_clear.start();
}

void COutputPulse::SetSuspended(bool suspended) {
    if (suspended && !m_bSuspended)
        Clear();
    m_bSuspended = suspended;
}

void COutputPulse::Clear() {
    m_clear.stop();
    if (m_nHeld && m_pCard)
        m_pCard->SetOutputBits(m_nHeld, 0);
    m_nHeld = 0;
}
