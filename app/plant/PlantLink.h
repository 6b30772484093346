#pragma once
// The station's side of plant publishing: keeps the status (product, operator, cameras,
// inspection) and turns what the document and the main view report into plant messages. The
// product is the one of the start: the station loads it once and never changes it.
// GUI thread; the sending happens on CPlantPublisher's thread. Without a broker in the
// settings it does nothing.
#include "InspectedPart.h"
#include "PlantMessages.h"
#include "PlantSettings.h"
#include "TeachChange.h"

#include <QObject>

#include <cstdint>
#include <memory>

class CPlantPublisher;

class CPlantLink : public QObject {
    Q_OBJECT
public:
    CPlantLink(const SPlantSettings& settings, SPlantStatus status, QObject* parent = nullptr);
    ~CPlantLink() override;

    bool IsOn() const { return m_pPublisher != nullptr; }
    // The link's state in words, as LinkChanged last said it (empty when publishing is off).
    const QString& LinkText() const { return m_strLinkText; }

public slots:
    void OnPartInspected(const SInspectedPart& part);
    void OnTeachSaved(const STeachSave& save);
    void OnOperatorChanged(const QString& name); // empty: logged out
    void OnTargetLocked(bool locked);
    // slot 0..2 (CCD1..CCD3); state "live", "no_signal", "service_down"
    void OnCameraChanged(int slot, const QString& state, double fps);
    void OnServiceRestarted();
    void OnStatisticsReset();
    void OnInspectingChanged(bool on);
    // The part log's state ("writing", "full", "unwritable", "damaged", "newer_version",
    // "waiting"): an event "part_log" when it changes, with the parts waiting and dropped.
    void OnPartLogChanged(const QString& state, qint64 waiting, qint64 dropped,
                          const QString& reason);
    // The link to a remote I/O module ("HOST:PORT:UNIT") came up or went down: an event
    // "io_link" with the module and "connected" / "lost".
    void OnIoLinkChanged(const QString& module, bool connected);
    // A client of the PLC server came or went (`clients` connected now): an event "plc_link"
    // with the client and "connected" / "lost" when the first came or the last went.
    void OnPlcLinkChanged(const QString& client, int clients);
    // The PLC loaded another product: the status carries it from now on.
    void OnProductChanged(const QString& name);

signals:
    // A sentence about the connection for the status bar and the log (queued from the
    // publisher's thread).
    void Notice(const QString& text);
    // The link's state for the status strip ("Plant: connected", "Plant: no broker, 12
    // waiting"); looked at once a second, emitted on a change.
    void LinkChanged(const QString& text);

private:
    SPlantStamp NextStamp();
    void SendStatus();
    void SendEvent(const std::string& kind, const std::vector<SPlantField>& fields = {});
    void UpdateLinkText();

    std::unique_ptr<CPlantPublisher> m_pPublisher;
    std::string m_strStation;
    SPlantStatus m_status;
    std::int64_t m_nRunMs = 0;
    std::int64_t m_nSeq = 0;
    QString m_strLinkText;
    std::string m_strPartLog = "writing";
    bool m_bPlcConnected = false;
};
