/*
 * Turns signals from the station into plant messages. Changes of operator, product, camera or
 * inspection update m_status, which is sent whole as the latest state, while parts and events are
 * stamped with the run and a sequence number and published one by one. Most slots compare with the
 * last known value first, so repeated reports send nothing. A timer polls the publisher once a
 * second for the link text. Without a broker in the settings no publisher is made, and sending
 * does nothing.
 */
#include "PlantLink.h"

#include "Diagnostics.h"
#include "PlantPublisher.h"

#include <QDateTime>
#include <QMetaObject>
#include <QTimer>

#include <cstdio>

static std::int64_t NowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

CPlantLink::CPlantLink(const SPlantSettings& settings, SPlantStatus status, QObject* parent)
    : QObject(parent), m_strStation(settings.strStationId), m_status(std::move(status)),
      m_nRunMs(NowMs()) {
    if (!settings.IsOn())
        return;
    // The publisher calls this on its own thread. The text is posted to this object's thread, so
    // Notice is emitted there, and a posted call is discarded if the object is gone by then.
    m_pPublisher = std::make_unique<CPlantPublisher>(settings, [this](const std::string& text) {
        Report("%s\n", text.c_str());
        const QString q = QString::fromStdString(text);
        QMetaObject::invokeMethod(
            this, [this, q] { emit Notice(q); }, Qt::QueuedConnection);
    });
    // Hands over the starting status now, so that the publisher has one to send as soon as it
    // connects.
    SendStatus();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &CPlantLink::UpdateLinkText);
    timer->start(1000);
    // Fills LinkText() without waiting for the first tick. Nobody can be connected to LinkChanged
    // yet, so a new listener has to read LinkText() once itself.
    UpdateLinkText();
}

// Defined here because the header only forward-declares CPlantPublisher, and unique_ptr needs the
// full type to delete it. Deleting it joins the publishing thread.
CPlantLink::~CPlantLink() = default;

// Needs m_pPublisher: it is called only from the constructor and its timer, both after the
// publisher was made.
void CPlantLink::UpdateLinkText() {
    QString text;
    const auto waiting = static_cast<qlonglong>(m_pPublisher->Backlog());
    switch (m_pPublisher->Link()) {
    case EPlantLink::kConnecting:
        text = tr("Plant: connecting");
        break;
    case EPlantLink::kConnected:
        text =
            waiting > 0 ? tr("Plant: connected, %1 waiting").arg(waiting) : tr("Plant: connected");
        break;
    case EPlantLink::kNoBroker:
        text = tr("Plant: no broker, %1 waiting").arg(waiting);
        break;
    case EPlantLink::kRefused:
        text = tr("Plant: refused (user, password or TLS files), %1 waiting").arg(waiting);
        break;
    }
    if (const auto dropped = static_cast<qlonglong>(m_pPublisher->DroppedTotal()); dropped > 0)
        text += tr(", %1 dropped").arg(dropped);
    if (text == m_strLinkText)
        return;
    m_strLinkText = text;
    emit LinkChanged(text);
}

// Each call uses up a sequence number, so it is called only when a message is really published.
// The first message of a run gets 1.
SPlantStamp CPlantLink::NextStamp() {
    return {m_strStation, m_nRunMs, ++m_nSeq, NowMs()};
}

void CPlantLink::SendStatus() {
    if (m_pPublisher)
        m_pPublisher->SetStatus(StatusMessage(m_strStation, NowMs(), m_status));
}

void CPlantLink::SendEvent(const std::string& kind, const std::vector<SPlantField>& fields) {
    if (m_pPublisher)
        m_pPublisher->Publish("event", EventMessage(NextStamp(), kind, fields));
}

void CPlantLink::OnPartInspected(const SInspectedPart& part) {
    if (m_pPublisher)
        m_pPublisher->Publish("part", PartMessage(NextStamp(), part));
}

void CPlantLink::OnTeachSaved(const STeachSave& save) {
    if (m_pPublisher)
        m_pPublisher->Publish("event", TeachSavedMessage(NextStamp(), save));
}

void CPlantLink::OnOperatorChanged(const QString& name) {
    const std::string now = name.toStdString();
    if (now == m_status.strOperator)
        return;
    // A change from one operator to another gives a logout, then a login. m_status keeps the old
    // name until both events are out, as the logout needs it.
    if (!m_status.strOperator.empty())
        SendEvent("logout", {{"operator", m_status.strOperator}});
    if (!now.empty())
        SendEvent("login", {{"operator", now}});
    m_status.strOperator = now;
    SendStatus();
}

void CPlantLink::OnTargetLocked(bool locked) {
    SendEvent(locked ? "target_lock" : "target_clear");
}

void CPlantLink::OnCameraChanged(int slot, const QString& state, double fps) {
    if (slot < 0 || slot > 2)
        return;
    // Fills the gaps up to the slot: a first report for slot 2 creates CCD1, CCD2 and CCD3, all
    // taken as live. A first report of "live" therefore sends nothing, and a first "no_signal"
    // counts as a loss.
    while (m_status.cameras.size() <= static_cast<std::size_t>(slot))
        m_status.cameras.push_back(
            {"CCD" + std::to_string(m_status.cameras.size() + 1), "live", 0});
    SPlantCamera& cam = m_status.cameras[static_cast<std::size_t>(slot)];
    const std::string s = state.toStdString();
    const bool wasLive = cam.strState == "live";
    const bool isLive = s == "live";
    const bool changed = cam.strState != s;
    cam.strState = s;
    cam.dFps = fps;
    // Only crossing between live and not live is an event. Going from "no_signal" to
    // "service_down" sends just the status, and a new frame rate alone waits for the next status.
    if (changed && wasLive != isLive)
        SendEvent(isLive ? "camera_back" : "camera_lost", {{"camera", cam.strName}, {"state", s}});
    if (changed)
        SendStatus();
}

void CPlantLink::OnServiceRestarted() {
    SendEvent("capture_service_restarted");
}

void CPlantLink::OnStatisticsReset() {
    SendEvent("statistics_reset", {{"operator", m_status.strOperator}});
}

void CPlantLink::OnIoLinkChanged(const QString& module, bool connected) {
    SendEvent("io_link",
              {{"module", module.toStdString()}, {"state", connected ? "connected" : "lost"}});
}

void CPlantLink::OnPlcLinkChanged(const QString& client, int clients) {
    // Only the step between none and some counts: 0 to 1 clients sends "connected", 1 to 2
    // nothing, 1 to 0 "lost". The client named is the one that caused the step.
    const bool connected = clients > 0;
    if (connected == m_bPlcConnected)
        return;
    m_bPlcConnected = connected;
    SendEvent("plc_link",
              {{"client", client.toStdString()}, {"state", connected ? "connected" : "lost"}});
}

void CPlantLink::OnProductChanged(const QString& name) {
    if (m_status.strProduct == name.toStdString())
        return;
    m_status.strProduct = name.toStdString();
    SendStatus();
}

void CPlantLink::OnInspectingChanged(bool on) {
    if (m_status.bInspecting == on)
        return;
    m_status.bInspecting = on;
    SendStatus();
}

void CPlantLink::OnPartLogChanged(const QString& state, qint64 waiting, qint64 dropped,
                                  const QString& reason) {
    const std::string now = state.toStdString();
    // m_strPartLog starts as "writing", so a log that is well from the start sends no event. New
    // counts in an unchanged state are not sent either.
    if (now == m_strPartLog)
        return;
    m_strPartLog = now;
    SPlantField waitingField{"waiting", "", static_cast<double>(waiting), true};
    SPlantField droppedField{"dropped", "", static_cast<double>(dropped), true};
    SendEvent("part_log",
              {{"log", now}, waitingField, droppedField, {"reason", reason.toStdString()}});
}
