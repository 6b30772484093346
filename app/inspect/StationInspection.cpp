#include "StationInspection.h"

#include "Diagnostics.h"
#include "InspectionRunner.h"
#include "ModbusLink.h"
#include "ModbusLinks.h"
#include "OutputPulse.h"
#include "ParallelPort.h"
#include "PartFrames.h"
#include "ProductInput.h"
#include "ProductSettings.h"
#include "SetupFile.h"
#include "SetupKeys.h"

#include <chrono>
#include <cstdio>

namespace {
// The input pins are sampled this often: a trigger waits at most this long.
constexpr int kInputPollMs = 5;

// "inspected part: frames 120 121 parts 7 7 NG (CCD1 OK, CCD2 OK, CCD3 NG) 6.1 ms 头下长 尾部形状"
void LogPart(const SInspectedPart& part) {
    std::string cameras, failed;
    for (int c = 0; c < 3; ++c) {
        if (!part.bCameraInspected[c])
            continue;
        cameras += (cameras.empty() ? "" : ", ") + std::string("CCD") + std::to_string(c + 1) +
                   (part.bCameraOk[c] ? " OK" : " NG");
    }
    for (const SInspectedItem& item : part.items)
        if (item.eVerdict != EItemVerdict::kPass)
            failed += " " + item.strName;
    const char* verdict = !part.bPartPresent ? "NO PART"
                          : part.bTimedOut   ? "TIME-OUT"
                          : part.bPartOk     ? "OK"
                                             : "NG";
    Report("inspected part: frames %lld %lld parts %lld %lld %s (%s) %.1f ms%s\n",
           static_cast<long long>(part.nFrame[0]), static_cast<long long>(part.nFrame[1]),
           static_cast<long long>(part.nPartNumber[0]), static_cast<long long>(part.nPartNumber[1]),
           verdict, cameras.c_str(), part.dInspectMs, failed.c_str());
}

std::int64_t WallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
} // namespace

CStationInspection::CStationInspection(const SInspectSettings& inspect,
                                       const CProductSettings& settings, COutputCard* card,
                                       CParallelPort* port,
                                       std::unique_ptr<CPartFrameSource> frames, QObject* parent,
                                       std::shared_ptr<CModbusLink> triggerLink,
                                       std::function<SInspectionResult(const SInspectionInput&)> engine)
    : QObject(parent), m_settings(inspect), m_product(settings), m_pPort(port),
      m_pPulse(std::make_unique<COutputPulse>(card, inspect.nPulseMs)),
      m_pRunner(std::make_unique<CInspectionRunner>(std::move(frames), std::move(engine))) {
    qRegisterMetaType<SInspectedPart>("SInspectedPart");
    m_pRunner->SetTimeoutMs(inspect.nTimeoutMs);
    connect(m_pRunner.get(), &CInspectionRunner::PartDone, this, &CStationInspection::OnPartDone);
    m_trigger.setTimerType(Qt::PreciseTimer);
    switch (inspect.trigger.eKind) {
    case EInspectTrigger::kEvery:
        connect(&m_trigger, &QTimer::timeout, this,
                [this] { TriggerNow(InspectTriggerText(m_settings.trigger)); });
        m_trigger.start(inspect.trigger.nValue);
        break;
    case EInspectTrigger::kInput:
        connect(&m_trigger, &QTimer::timeout, this, &CStationInspection::PollInput);
        m_trigger.start(kInputPollMs);
        break;
    case EInspectTrigger::kModbusInput:
        WatchModbusInput(std::move(triggerLink));
        break;
    case EInspectTrigger::kLock:
    case EInspectTrigger::kPlc: // CPlcStation calls TriggerNow
        break;
    }
}

void CStationInspection::WatchModbusInput(std::shared_ptr<CModbusLink> link) {
    if (!link) {
        const std::string device = ReadSetting(setup::kOutputCardDevice);
        const std::string prefix = "modbus:";
        std::optional<SModbusEndpoint> endpoint;
        if (device.compare(0, prefix.size(), prefix) == 0)
            endpoint = ParseModbusEndpoint(device.substr(prefix.size()));
        if (!endpoint) {
            Report("[Inspect] Trigger=%s needs [OutputCard] Device=modbus:HOST:PORT[:UNIT]; "
                   "nothing triggers\n",
                   InspectTriggerText(m_settings.trigger).c_str());
            return;
        }
        link = CModbusLinks::Instance().Link(*endpoint);
    }
    m_pTriggerLink = std::move(link);
    const int watched = m_settings.trigger.nValue;
    // Queued from the link's thread: the edge was seen there, the part starts here.
    connect(m_pTriggerLink.get(), &CModbusLink::InputRose, this, [this, watched](int n, qint64) {
        if (n == watched)
            TriggerNow(InspectTriggerText(m_settings.trigger));
    });
    m_pTriggerLink->WatchInput(watched);
}

CStationInspection::~CStationInspection() = default;

void CStationInspection::OnTargetsLocked() {
    if (m_settings.trigger.eKind == EInspectTrigger::kLock)
        TriggerNow("lock");
}

bool CStationInspection::TriggerNow(const std::string& source) {
    SInspectedPart part;
    part.nTimeMs = WallClockMs();
    part.strProduct = m_product.m_strName;
    part.strOperator = m_strOperator.empty() ? std::string(kNoOperator) : m_strOperator;
    part.strTrigger = source;
    if (!m_pRunner->Trigger(ProductInspectionInput(m_product), std::move(part)))
        return false;
    emit PartTriggered();
    return true;
}

void CStationInspection::SetOutputsSuspended(bool suspended) {
    m_pPulse->SetSuspended(suspended);
}

void CStationInspection::PollInput() {
    if (!m_pPort)
        return;
    m_pPort->PollInputs();
    const bool active = m_pPort->Pin(m_settings.trigger.nValue).m_bActive;
    if (active && !m_bInputWasActive)
        TriggerNow(InspectTriggerText(m_settings.trigger));
    m_bInputWasActive = active;
}

void CStationInspection::OnPartDone(const SInspectedPart& part, const SInspectionResult& result) {
    if (part.bPartPresent)
        m_pPulse->Pulse(part);
    if (m_settings.bLogParts)
        LogPart(part);
    emit PartInspected(part);
    SPartFigures figures = MakePartFigures(part, result);
    figures.nPart = ++m_nPartsJudged;
    emit PartMeasured(figures);
}
