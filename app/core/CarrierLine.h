#pragma once
// The serial line's carrier detect as a trigger: polled every 100 ms (the first poll 200 ms
// after Start); the fourth consecutive high poll fires (a part is in place: the targets lock,
// and with [Inspect] Trigger=lock a part is judged), the first low poll after that releases.
// GUI thread only.
#include "CarrierTrigger.h"
#include "SerialLine.h"
#include "TriggerSource.h"

#include <QTimer>

#include <memory>

class CCarrierLine : public CTriggerSource {
    Q_OBJECT
public:
    explicit CCarrierLine(QObject* parent = nullptr);
    ~CCarrierLine() override;

    // Starts polling `line` (null: the line reads low).
    void Start(std::unique_ptr<CSerialLine> line);
    // One poll (the timer's; tests call it directly).
    void Poll();
    CSerialLine* Line() const { return m_pLine.get(); }
    bool IsPolling() const { return m_timer.isActive(); }

signals:
    // The line's level, when it changes (and once at the first poll).
    void LevelChanged(bool high);
    // The part that fired has left.
    void Released();

private:
    std::unique_ptr<CSerialLine> m_pLine;
    CCarrierTrigger m_trigger;
    int m_nLevel = -1; // -1 before the first poll
    QTimer m_timer;
};
