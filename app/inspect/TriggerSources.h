#pragma once
// The trigger sources behind CTriggerSource: a period, a parallel-port input, a remote
// module's input, and the one a command fires. GUI thread only.
#include "InspectSettings.h"
#include "TriggerSource.h"

#include <QTimer>

#include <memory>

class CModbusLink;
class CParallelPort;

// Fires every `periodMs` (Trigger=every:MS).
class CTimerTrigger : public CTriggerSource {
public:
    CTimerTrigger(std::string name, int periodMs, QObject* parent = nullptr);

private:
    QTimer m_timer;
};

// Fires at the rising edge of a parallel-port input pin, sampled every 5 ms (Trigger=input:N).
// `port` must outlive the source.
class CPortInputTrigger : public CTriggerSource {
public:
    CPortInputTrigger(std::string name, CParallelPort* port, int pin, QObject* parent = nullptr);

private:
    void Poll();
    CParallelPort* m_pPort;
    int m_nPin;
    bool m_bWasActive = false;
    QTimer m_timer;
};

// Fires at a rising edge of input N of a remote I/O module (Trigger=modbus-input:N); the
// link's thread sees the edge, the source fires on the GUI thread.
class CModbusInputTrigger : public CTriggerSource {
public:
    CModbusInputTrigger(std::string name, std::shared_ptr<CModbusLink> link, int input,
                        QObject* parent = nullptr);

private:
    std::shared_ptr<CModbusLink> m_pLink;
};

// Fired by its owner: a command, the targets' lock.
class CSoftwareTrigger : public CTriggerSource {
public:
    using CTriggerSource::CTriggerSource;
    void Fire() { emit Fired(); }
};

// The source [Inspect] Trigger names: every:MS, input:N (on `port`), modbus-input:N (on `link`,
// or when it is null the module "[OutputCard] Device=modbus:..." names; without one it says so
// and never fires). Null for lock: the targets' lock starts the part (OnTargetsLocked).
std::unique_ptr<CTriggerSource> MakeTriggerSource(const STriggerSetting& trigger,
                                                  CParallelPort* port,
                                                  std::shared_ptr<CModbusLink> link = nullptr);
