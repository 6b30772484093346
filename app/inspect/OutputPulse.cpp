/*
 * Turns part verdicts into separate pulses on the output card, driven by two single-shot timers.
 * Pulse raises the lines at once or queues them, EndHigh drops them and starts the gap, and EndGap
 * raises the next queued word. m_nHeld is both the sign that lines are high and the mask that
 * Clear takes down.
 */
#include "OutputPulse.h"

#include "OutputCard.h"

#include <algorithm>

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
    : QObject(parent), m_pCard(card), m_nPulseMs(pulseMs) {
    for (QTimer* timer : {&m_clear, &m_gap}) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    m_gap.setInterval(kGapMs);
    connect(&m_clear, &QTimer::timeout, this, &COutputPulse::EndHigh);
    connect(&m_gap, &QTimer::timeout, this, &COutputPulse::EndGap);
}

void COutputPulse::Pulse(const SInspectedPart& part) {
    if (m_bSuspended || !m_pCard)
        return;
    const std::uint16_t lines = PartOutputLines(part);
    if (!m_nHeld && !m_gap.isActive()) {
        Raise(lines);
        return;
    }
    if (m_waiting.size() >= kMaxWaiting) {
        m_waiting.pop_front();
        ++m_nDropped;
    }
    m_waiting.push_back(lines);
    // The remaining time counts from the rise, so further parts don't lengthen the pulse: 4 ms
    // after it 6 ms are left, after 25 ms none.
    if (m_nHeld) // cut the held pulse to what a machine still sees
        m_clear.start(std::max<qint64>(0, kMinHighMs - m_raised.elapsed()));
}

void COutputPulse::SetSuspended(bool suspended) {
    if (suspended && !m_bSuspended) {
        m_waiting.clear();
        m_gap.stop();
        Clear();
    }
    m_bSuspended = suspended;
}

void COutputPulse::Raise(std::uint16_t lines) {
    m_pCard->SetOutputBits(lines, lines);
    m_nHeld = lines;
    m_raised.start();
    // EndGap has already popped this word, so a non-empty queue means later parts wait and the
    // pulse gets the short time.
    m_clear.start(m_waiting.empty() ? m_nPulseMs : kMinHighMs);
}

void COutputPulse::EndHigh() {
    Clear();
    if (!m_waiting.empty())
        m_gap.start();
}

void COutputPulse::EndGap() {
    if (m_waiting.empty() || m_bSuspended || !m_pCard)
        return;
    const std::uint16_t lines = m_waiting.front();
    m_waiting.pop_front();
    Raise(lines);
}

void COutputPulse::Clear() {
    m_clear.stop();
    if (m_nHeld && m_pCard)
        m_pCard->SetOutputBits(m_nHeld, 0);
    m_nHeld = 0;
}
