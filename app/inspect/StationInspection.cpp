/*
 * Connects triggers, the runner and the receivers of a judged part. The trigger source, a target
 * lock and outside callers all meet in TriggerNow, which gathers the product's input and starts
 * the runner. When the runner reports back, OnPartDone pulses the outputs, logs the part and emits
 * the signals. One part runs through this at a time, and a trigger the runner refuses is reported
 * by the return value.
 */
#include "StationInspection.h"

#include "Diagnostics.h"
#include "InspectionRunner.h"
#include "MakePartFigures.h"
#include "OutputPulse.h"
#include "PartFrames.h"
#include "ProductInput.h"
#include "ProductSettings.h"
#include "TriggerSource.h"

#include <chrono>
#include <cstdio>

namespace {
// "inspected part: frames 120 121 parts 7 7 NG (CCD1 OK, CCD2 OK, CCD3 NG) 6.1 ms 头下长 尾部形状"
void LogPart(const SInspectedPart& part) {
    std::string cameras, failed;
    // Cameras without checked items are left out, so the brackets may be empty.
    for (int c = 0; c < 3; ++c) {
        if (!part.bCameraInspected[c])
            continue;
        cameras += (cameras.empty() ? "" : ", ") + std::string("CCD") + std::to_string(c + 1) +
                   (part.bCameraOk[c] ? " OK" : " NG");
    }
    for (const SInspectedItem& item : part.items)
        if (item.eVerdict != EItemVerdict::kPass)
            failed += " " + item.strName;
    // The first match wins: an absent part is logged as NO PART and a timed-out one as TIME-OUT,
    // whatever bPartOk says.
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
                                       std::unique_ptr<CTriggerSource> trigger,
                                       std::unique_ptr<CPartFrameSource> frames, QObject* parent,
                                       std::function<SInspectionResult(const SInspectionInput&)> engine)
    : QObject(parent), m_settings(inspect), m_product(settings), m_pTrigger(std::move(trigger)),
      m_pPulse(std::make_unique<COutputPulse>(card, inspect.nPulseMs)),
      m_pRunner(std::make_unique<CInspectionRunner>(std::move(frames), std::move(engine))) {
    qRegisterMetaType<SInspectedPart>("SInspectedPart");
    m_pRunner->SetTimeoutMs(inspect.nTimeoutMs);
    connect(m_pRunner.get(), &CInspectionRunner::PartDone, this, &CStationInspection::OnPartDone);
    // The trigger source is optional. Without one, parts start only through OnTargetsLocked or a
    // direct call of TriggerNow.
    if (m_pTrigger)
        connect(m_pTrigger.get(), &CTriggerSource::Fired, this,
                [this] { TriggerNow(m_pTrigger->Name()); });
}

CStationInspection::~CStationInspection() = default;

void CStationInspection::OnTargetsLocked() {
    // Locking the targets starts a part only when the settings name the lock as the trigger. A
    // refusal by the runner is not passed on here.
    if (m_settings.trigger.eKind == EInspectTrigger::kLock)
        TriggerNow("lock");
}

bool CStationInspection::TriggerNow(const std::string& source) {
    SInspectedPart part;
    part.nTimeMs = WallClockMs();
    part.strProduct = m_product.m_strName;
    part.strOperator = m_strOperator.empty() ? std::string(kNoOperator) : m_strOperator;
    part.strTrigger = source;
    // The input is built afresh for each trigger, so changes to the product take effect with the
    // next part. On refusal nothing is emitted, and the caller decides how to report it.
    if (!m_pRunner->Trigger(ProductInspectionInput(m_product), std::move(part)))
        return false;
    emit PartTriggered();
    return true;
}

void CStationInspection::SetOutputsSuspended(bool suspended) {
    // Only the output lines pause. Parts are still inspected, logged and signalled while
    // suspended.
    m_pPulse->SetSuspended(suspended);
}

void CStationInspection::OnPartDone(const SInspectedPart& part, const SInspectionResult& result) {
    // The pulse comes first, so that logging and directly connected receivers don't delay the
    // machine's signal. An absent part gets no pulse, since a pulse would be counted as a part.
    if (part.bPartPresent)
        m_pPulse->Pulse(part);
    if (m_settings.bLogParts)
        LogPart(part);
    // A receiver may load another product during this signal, as CPlcStation does with a pending
    // request. The figures below are made from part and result alone and so still belong to the
    // judged part.
    emit PartInspected(part);
    SPartFigures figures = MakePartFigures(part, result);
    // This number also advances for absent and timed-out parts, unlike the PLC's nParts, which
    // leaves absent ones out.
    figures.nPart = ++m_nPartsJudged;
    emit PartMeasured(figures);
}
