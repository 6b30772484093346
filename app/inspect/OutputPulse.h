#pragma once
// The part's verdict on the output card: after each part the OK or NG line of each inspected
// camera ("1#CCD OK" = line 0, "1#CCD NG" = 1, ... "3#CCD NG" = 5) and "测量NG" (line 7) when
// the part failed, held for the pulse time, then cleared. Only these lines are touched; the
// word keeps every other line. While suspended (the port window is open, the operator tests
// the outputs) nothing is written. GUI thread only.
#include "InspectedPart.h"

#include <QObject>
#include <QTimer>

#include <cstdint>

class COutputCard;

constexpr int kMeasureNgLine = 7;

// The lines a part sets (bit n = line n).
std::uint16_t PartOutputLines(const SInspectedPart& part);

class COutputPulse : public QObject {
    Q_OBJECT
public:
    // `card` must outlive the pulse.
    COutputPulse(COutputCard* card, int pulseMs, QObject* parent = nullptr);

    // Sets the part's lines (clearing a pulse still held first, in the same write).
    void Pulse(const SInspectedPart& part);
    // Suspending clears the lines a pulse still holds, then writes nothing until resumed.
    void SetSuspended(bool suspended);
    bool IsSuspended() const { return m_bSuspended; }

private:
    void Clear();

    COutputCard* m_pCard;
    QTimer m_clear;
    std::uint16_t m_nHeld = 0;
    bool m_bSuspended = false;
};
