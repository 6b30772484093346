/*
 * Keeps one snapshot of the station's state and hands it to the PLC server after changes, while
 * the server's signals come back as triggers and product requests. A part moves it from busy to a
 * valid result through OnPartTriggered and OnPartInspected. A product request is loaded at once,
 * refused, or held in m_nPendingProduct until the current part is reported. The link state for the
 * station's own display is kept apart in m_link and goes out through LinkChanged.
 */
#include "PlcStation.h"

#include "Diagnostics.h"
#include "HeadPattern.h"
#include "InspectedPart.h"
#include "InspectionRunner.h"
#include "OutputPulse.h"
#include "ProductSettings.h"
#include "SetupFile.h"
#include "SetupKeys.h"
#include "StationInspection.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {
// The trigger text the part log and the plant messages carry for a part the PLC started (as
// InspectTriggerText of Trigger=plc).
constexpr const char* kPlcTrigger = "plc";

// A state text that matches none of the three gives kUnknown.
EPlcCamera CameraState(const QString& state) {
    if (state == QLatin1String("live"))
        return EPlcCamera::kLive;
    if (state == QLatin1String("no_signal"))
        return EPlcCamera::kNoSignal;
    if (state == QLatin1String("service_down"))
        return EPlcCamera::kServiceDown;
    return EPlcCamera::kUnknown;
}
} // namespace

CPlcStation::CPlcStation(const SPlcSettings& settings, CProductSettings& product, QObject* parent)
    : QObject(parent), m_settings(settings), m_product(product),
      m_pServer(std::make_unique<CPlcServer>(settings)) {
    // Qt needs the type registered by name before a queued connection can carry it.
    qRegisterMetaType<SPlcLinkState>("SPlcLinkState");
    // Set before the server starts, so the product number is already in the snapshot at the first
    // Push.
    m_snapshot.nProduct = static_cast<std::uint16_t>(NumberOf(m_product.m_strName));
    // Queued from the server's thread, in the order the PLC wrote.
    connect(m_pServer.get(), &CPlcServer::TriggerRequested, this, &CPlcStation::OnTrigger);
    connect(m_pServer.get(), &CPlcServer::ResetStatisticsRequested, this,
            &CPlcStation::StatisticsResetRequested);
    connect(m_pServer.get(), &CPlcServer::TargetsRequested, this, &CPlcStation::TargetsRequested);
    connect(m_pServer.get(), &CPlcServer::ProductRequested, this, &CPlcStation::OnProductRequested);
    connect(m_pServer.get(), &CPlcServer::ClientsChanged, this, &CPlcStation::OnClientsChanged);
    // The engine is polled every 5 ms, but only after OnPartInspected has found it still busy.
    m_engineWait.setInterval(5);
    connect(&m_engineWait, &QTimer::timeout, this, &CPlcStation::CheckEngineFree);
    std::string problem;
    m_link.nSinceMs = QDateTime::currentMSecsSinceEpoch();
    // A failed start leaves the object usable: the link state says kFailed and why, and the rest
    // of the station goes on.
    if (m_pServer->Start(&problem)) {
        m_link.eState = SPlcLinkState::EState::kListening;
        m_link.strDetail =
            QString::fromStdString(settings.strHost) + ':' + QString::number(m_pServer->Port());
        Report("PLC link: listening on %s:%d (%s)\n", settings.strHost.c_str(), m_pServer->Port(),
               settings.allowFrom.empty() ? "any client" : "clients of [Modbus] AllowFrom only");
    } else {
        m_link.eState = SPlcLinkState::EState::kFailed;
        m_link.strDetail = QString::fromStdString(problem);
        Report("PLC link: %s; the PLC cannot reach the station\n", problem.c_str());
    }
    Push();
}

CPlcStation::~CPlcStation() = default;

// Searches the number-to-name table backwards. 0 stands for a product that is not in the table; if
// a name is listed twice, the first entry met wins.
int CPlcStation::NumberOf(const std::string& product) const {
    for (const auto& [number, name] : m_settings.products)
        if (name == product)
            return number;
    return 0;
}

void CPlcStation::Push() {
    m_pServer->SetSnapshot(m_snapshot);
}

void CPlcStation::SetInspection(CStationInspection* inspection) {
    // The old inspection is disconnected first, so a late part of it cannot change the snapshot.
    // m_pInspection is a QPointer and reads null if that object has already been destroyed.
    if (m_pInspection)
        disconnect(m_pInspection, nullptr, this, nullptr);
    m_pInspection = inspection;
    m_snapshot.bInspecting = inspection != nullptr;
    // Busy and the engine poll belonged to the previous inspection and would otherwise stay set
    // with nothing left to end them.
    m_snapshot.bBusy = false;
    m_engineWait.stop();
    if (inspection) {
        connect(inspection, &CStationInspection::PartTriggered, this,
                &CPlcStation::OnPartTriggered);
        connect(inspection, &CStationInspection::PartInspected, this,
                &CPlcStation::OnPartInspected);
    }
    Push();
}

void CPlcStation::OnTrigger() {
    // Counted before TriggerNow, because an accepted trigger emits PartTriggered within that call
    // and OnPartTriggered pushes the snapshot with this count in it. Refused triggers count as
    // answered too.
    ++m_snapshot.nPlcTriggersAnswered;
    if (m_pInspection && m_pInspection->TriggerNow(kPlcTrigger))
        return; // PartTriggered has pushed it, busy
    if (!m_pInspection)
        m_snapshot.eError = EPlcError::kInspectionOff;
    else { // the runner has counted and said it; the PLC is told as well
        m_snapshot.eError = EPlcError::kTriggerOverlap;
        // The count stops at 65535 instead of wrapping to 0.
        m_snapshot.nOverlapped =
            static_cast<std::uint16_t>(std::min<int>(m_snapshot.nOverlapped + 1, 0xFFFF));
    }
    Push();
}

void CPlcStation::OnPartTriggered() {
    m_snapshot.bBusy = true;
    // The last part's values stay in the snapshot; only this flag tells the PLC that they no
    // longer answer the current trigger.
    m_snapshot.bResultValid = false;
    Push();
}

void CPlcStation::OnPartInspected(const SInspectedPart& part) {
    SPlcSnapshot& s = m_snapshot;
    // The sequence skips 0 when it wraps: 65535 is followed by 1. It advances for an absent part
    // as well, so the PLC sees that its trigger was answered.
    s.nSequence = s.nSequence == 0xFFFF ? 1 : s.nSequence + 1;
    s.bBusy = false;
    s.bResultValid = true;
    s.bPartOk = part.bPartPresent && part.bPartOk;
    // The same bits as the output card's lines, so both paths report one verdict. An absent part
    // gives 0.
    s.nVerdictWord = part.bPartPresent ? PartOutputLines(part) : 0;
    s.nFailedItems = 0;
    s.nCheckedItems = 0;
    // Starts every value as NaN, which then remains for items that were not checked or ended in
    // kError, so that no value of an earlier part shows through.
    std::fill(std::begin(s.fItem), std::end(s.fItem), NAN);
    for (const SInspectedItem& item : part.items) {
        if (item.nItemId < 1 || item.nItemId > kPlcItems)
            continue;
        // Item ids count from 1: item 3 is bit 2, value 4, in both words. Ids outside 1..kPlcItems
        // were skipped above, which keeps the shift and the fItem index in range.
        const std::uint16_t bit = 1u << (item.nItemId - 1);
        s.nCheckedItems |= bit;
        if (item.eVerdict != EItemVerdict::kPass)
            s.nFailedItems |= bit;
        if (item.eVerdict != EItemVerdict::kError)
            s.fItem[item.nItemId - 1] = static_cast<float>(item.dValue);
    }
    // An absent part is reported as kNoPart even if it also timed out.
    s.eError = !part.bPartPresent ? EPlcError::kNoPart
               : part.bTimedOut   ? EPlcError::kTimedOut
                                  : EPlcError::kNone;
    // Absent parts are left out of the totals, so nParts grows together with either nOk or nNg.
    if (part.bPartPresent) {
        ++s.nParts;
        ++(s.bPartOk ? s.nOk : s.nNg);
    }
    // Tenths of a millisecond, rounded and held within 16 bits: 6.14 ms gives 61, and 6553.5 ms or
    // more gives 65535.
    s.nInspectTenthsMs =
        static_cast<std::uint16_t>(std::clamp(std::lround(part.dInspectMs * 10), 0L, 0xFFFFL));
    if (m_pInspection && m_pInspection->Runner().IsBusy()) { // timed out, the engine still runs
        s.bBusy = true;
        m_engineWait.start();
    }
    Push();
    // The result has been pushed under the old product number before the change starts. The
    // exchange clears the pending number first, so one request is loaded once.
    if (const int pending = std::exchange(m_nPendingProduct, 0))
        LoadProduct(pending);
}

void CPlcStation::CheckEngineFree() {
    // With no inspection set there is no engine to wait for, and the poll ends as well.
    if (m_pInspection && m_pInspection->Runner().IsBusy())
        return;
    m_engineWait.stop();
    m_snapshot.bBusy = false;
    Push();
}

void CPlcStation::OnCameraChanged(int slot, const QString& state) {
    if (slot < 0 || slot > 1)
        return;
    m_snapshot.eCamera[slot] = CameraState(state);
    // Slot 1 therefore fills entries 1 and 2, and slot 0 only entry 0.
    if (slot == 1) // CCD2 and CCD3 are the side camera's two regions
        m_snapshot.eCamera[2] = m_snapshot.eCamera[1];
    Push();
}

void CPlcStation::OnStatisticsReset() {
    // Only the totals and the overlap count return to 0. The sequence, the answered triggers and
    // the last result stay, so the PLC's handshake is not disturbed.
    m_snapshot.nParts = m_snapshot.nOk = m_snapshot.nNg = 0;
    m_snapshot.nOverlapped = 0;
    Push();
}

void CPlcStation::OnProductRequested(int number) {
    // The order of the cases matters: asking for the product already loaded succeeds even while
    // products are locked or a part is being judged. An unknown or locked request leaves an
    // earlier pending one waiting.
    const auto found = m_settings.products.find(number);
    if (found == m_settings.products.end()) {
        Report("PLC link: product number %d is not in the [Modbus] table; %s stays\n", number,
               m_product.m_strName.c_str());
        m_snapshot.eError = EPlcError::kUnknownProduct;
    } else if (found->second == m_product.m_strName) {
        m_nPendingProduct = 0; // a change asked before is called off
        m_snapshot.nProduct = static_cast<std::uint16_t>(number);
    } else if (m_bProductLocked) {
        Report("PLC link: product %d (%s) not loaded: a settings window is open\n", number,
               found->second.c_str());
        m_snapshot.eError = EPlcError::kProductLocked;
    } else if (m_pInspection && m_pInspection->Runner().IsBusy()) {
        // A later request replaces an earlier one, so only the last number asked for during a part
        // is loaded.
        m_nPendingProduct = number; // after the part being judged
    } else {
        LoadProduct(number);
        return;
    }
    m_snapshot.bProductPending = m_nPendingProduct != 0;
    Push();
}

void CPlcStation::LoadProduct(int number) {
    const auto found = m_settings.products.find(number);
    m_snapshot.bProductPending = false;
    if (found == m_settings.products.end())
        return Push();
    // The product's name in setup.ini, as a start would find it, then its files.
    if (!WriteSetting(setup::kProductName, found->second, DataFolder::Create)) {
        Report("PLC link: product %d (%s) not loaded: %s cannot be written\n", number,
               found->second.c_str(), SetupFilePath().c_str());
        m_snapshot.eError = EPlcError::kProductNotLoaded;
        return Push();
    }
    m_product.LoadOtherProduct();
    // Must follow LoadOtherProduct, since the pattern is read from the folder of the product now
    // loaded.
    LoadHeadPattern(m_product.GetProductFolder(), &m_product.m_headPattern);
    // Looked up from the loaded name rather than copied from the request, so the PLC reads what
    // the station really holds.
    m_snapshot.nProduct = static_cast<std::uint16_t>(NumberOf(m_product.m_strName));
    // A successful load answers an earlier refusal of these two kinds. Errors of a part, such as
    // kTimedOut, are kept.
    if (m_snapshot.eError == EPlcError::kUnknownProduct ||
        m_snapshot.eError == EPlcError::kProductLocked)
        m_snapshot.eError = EPlcError::kNone;
    Report("PLC link: product %d (%s) loaded\n", number, m_product.m_strName.c_str());
    Push();
    // Emitted after Push, so receivers find the new product already in the snapshot.
    emit ProductLoaded(QString::fromStdString(m_product.m_strName));
}

void CPlcStation::OnClientsChanged(int clients, const QString& address, bool came, qint64 whenMs) {
    const bool wasConnected = m_link.eState == SPlcLinkState::EState::kConnected;
    m_link.nClients = clients;
    m_link.strDetail = address;
    // Only the first client to come and the last to go change the state and its time. A second
    // client updates the count and address alone, and the signal is emitted in either case.
    if (clients > 0 && !wasConnected) {
        m_link.eState = SPlcLinkState::EState::kConnected;
        m_link.nSinceMs = whenMs;
    } else if (clients == 0 && wasConnected) {
        m_link.eState = SPlcLinkState::EState::kLost;
        m_link.nSinceMs = whenMs;
    }
    (void)came;
    emit LinkChanged(m_link);
}
