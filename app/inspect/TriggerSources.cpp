/*
 * Turns a trigger setting into an object that emits Fired when a part is in place. The timer
 * source passes its timeout straight on, the port source compares each pin sample with the one
 * before, and the remote source picks its own input out of the edges the link's thread has found.
 * MakeTriggerSource chooses by kind; a null result means the part is started by other means than a
 * source.
 */
#include "TriggerSources.h"

#include "Diagnostics.h"
#include "ModbusLink.h"
#include "ModbusLinks.h"
#include "ParallelPort.h"
#include "SetupFile.h"
#include "SetupKeys.h"

namespace {
// The input pins are sampled this often: a trigger waits at most this long.
constexpr int kInputPollMs = 5;
} // namespace

CTimerTrigger::CTimerTrigger(std::string name, int periodMs, QObject* parent)
    : CTriggerSource(std::move(name), parent) {
    m_timer.setTimerType(Qt::PreciseTimer);
    // Signal to signal, with no slot between. The first part comes one full period after
    // construction, not at once.
    connect(&m_timer, &QTimer::timeout, this, &CTriggerSource::Fired);
    m_timer.start(periodMs);
}

CPortInputTrigger::CPortInputTrigger(std::string name, CParallelPort* port, int pin,
                                     QObject* parent)
    : CTriggerSource(std::move(name), parent), m_pPort(port), m_nPin(pin) {
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CPortInputTrigger::Poll);
    m_timer.start(kInputPollMs);
}

void CPortInputTrigger::Poll() {
    if (!m_pPort)
        return;
    m_pPort->PollInputs();
    const bool active = m_pPort->Pin(m_nPin).m_bActive;
    // Only the change from inactive to active fires: samples off, on, on, off, on start two parts,
    // not three. m_bWasActive begins false, so a pin already active at the first sample counts as
    // an edge.
    if (active && !m_bWasActive)
        emit Fired();
    m_bWasActive = active;
}

CModbusInputTrigger::CModbusInputTrigger(std::string name, std::shared_ptr<CModbusLink> link,
                                         int input, QObject* parent)
    : CTriggerSource(std::move(name), parent), m_pLink(std::move(link)) {
    // Queued from the link's thread: the edge was seen there, the part starts here.
    connect(m_pLink.get(), &CModbusLink::InputRose, this, [this, input](int n, qint64) {
        // The link may be shared and reports every watched input, so edges of the others are
        // dropped here.
        if (n == input)
            emit Fired();
    });
    // Asked for only after the connection is made, so the first edge reported already has a
    // receiver.
    m_pLink->WatchInput(input);
}

namespace {

std::shared_ptr<CModbusLink> OutputCardModule(const std::string& triggerText) {
    const std::string device = ReadSetting(setup::kOutputCardDevice);
    const std::string prefix = "modbus:";
    std::optional<SModbusEndpoint> endpoint;
    // A device text shorter than the prefix simply compares unequal. From "modbus:io1:502" the
    // parser gets "io1:502".
    if (device.compare(0, prefix.size(), prefix) == 0)
        endpoint = ParseModbusEndpoint(device.substr(prefix.size()));
    if (!endpoint) {
        Report("[Inspect] Trigger=%s needs [OutputCard] Device=modbus:HOST:PORT[:UNIT]; "
               "nothing triggers\n",
               triggerText.c_str());
        return nullptr;
    }
    return CModbusLinks::Instance().Link(*endpoint);
}

} // namespace

std::unique_ptr<CTriggerSource> MakeTriggerSource(const STriggerSetting& trigger,
                                                  CParallelPort* port,
                                                  std::shared_ptr<CModbusLink> link) {
    const std::string name = InspectTriggerText(trigger);
    switch (trigger.eKind) {
    case EInspectTrigger::kEvery:
        return std::make_unique<CTimerTrigger>(name, trigger.nValue);
    case EInspectTrigger::kInput:
        return std::make_unique<CPortInputTrigger>(name, port, trigger.nValue);
    case EInspectTrigger::kModbusInput:
        if (!link)
            link = OutputCardModule(name);
        if (!link)
            return std::make_unique<CSoftwareTrigger>(name); // never fired
        return std::make_unique<CModbusInputTrigger>(name, std::move(link), trigger.nValue);
    case EInspectTrigger::kLock:
    case EInspectTrigger::kPlc: // the PLC's trigger coil reaches TriggerNow through CPlcStation
        break;
    }
    return nullptr;
}
