#pragma once
// The part's verdict on the output card: after each part the OK or NG line of each inspected
// camera ("1#CCD OK" = line 0, "1#CCD NG" = 1, ... "3#CCD NG" = 5) and "测量NG" (line 7) when
// the part failed, held for the pulse time, then cleared. Only these lines are touched; the
// word keeps every other line. While suspended (the port window is open, the operator tests
// the outputs) nothing is written. GUI thread only.
//
// A machine counts parts by rising edges, so every verdict gets a pulse of its own: a part
// judged while an earlier pulse is held cuts that pulse short (after at least kMinHighMs), the
// lines stay low for kGapMs, then the new part's lines rise. Parts that come faster than that
// wait in a short queue; past kMaxWaiting the oldest waiting one is dropped and counted.
#include "InspectedPart.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>

class COutputCard;

constexpr int kMeasureNgLine = 7;

// The lines a part sets (bit n = line n).
std::uint16_t PartOutputLines(const SInspectedPart& part);

class COutputPulse : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinHighMs = 10;
    static constexpr int kGapMs = 10;
    static constexpr std::size_t kMaxWaiting = 16;

    // `card` must outlive the pulse.
    COutputPulse(COutputCard* card, int pulseMs, QObject* parent = nullptr);

    // Sets the part's lines, at once when no pulse is held, else after the held one and a gap.
    void Pulse(const SInspectedPart& part);
    // Suspending clears the lines a pulse still holds and forgets waiting parts, then writes
    // nothing until resumed.
    void SetSuspended(bool suspended);
    bool IsSuspended() const { return m_bSuspended; }
    // Verdicts dropped because more than kMaxWaiting waited for their pulse.
    int DroppedCount() const { return m_nDropped; }

private:
    void Raise(std::uint16_t lines);
    void EndHigh();
    void EndGap();
    void Clear();

    COutputCard* m_pCard;
    int m_nPulseMs;
    QTimer m_clear;
    QTimer m_gap;
    QElapsedTimer m_raised;
    std::deque<std::uint16_t> m_waiting;
    std::uint16_t m_nHeld = 0;
    bool m_bSuspended = false;
    int m_nDropped = 0;
};
