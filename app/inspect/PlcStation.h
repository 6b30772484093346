#pragma once
// The station's side of the PLC server ([Modbus] Listen): the one place where the running
// station meets CPlcServer. It turns the station's parts, camera states and product into the
// snapshot the PLC reads, and what the PLC writes into the station's operations: a trigger
// (inspect now, as the other triggers), a product change (after the part being judged), and,
// as signals for the owner, reset statistics and lock/clear targets. GUI thread only.
#include "PlcServer.h"
#include "PlcSettings.h"
#include "PlcSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>
#include <string>

class CProductSettings;
class CStationInspection;
struct SInspectedPart;

// The PLC link as the status strip and the plant link see it.
struct SPlcLinkState {
    enum class EState { kOff, kFailed, kListening, kConnected, kLost };
    EState eState = EState::kOff;
    int nClients = 0;
    qint64 nSinceMs = 0; // wall clock of the last change
    QString strDetail;   // the client that came or went, or why the server could not listen
};

class CPlcStation : public QObject {
    Q_OBJECT
public:
    // Starts the server of `settings` (which must be on); says on stderr when it cannot listen.
    // `product` is the loaded product, which a product change reloads; it must outlive this.
    CPlcStation(const SPlcSettings& settings, CProductSettings& product, QObject* parent = nullptr);
    ~CPlcStation() override;

    // The station's inspection, null while it is off: its parts feed the snapshot, the PLC's
    // trigger starts its parts. Call again after every start or stop.
    void SetInspection(CStationInspection* inspection);
    // A camera's state as the plant link has it ("live", "no_signal", "service_down"); slot 0
    // is CCD1, slot 1 the side camera (CCD2 and CCD3).
    void OnCameraChanged(int slot, const QString& state);
    // The counts the PLC reads start again (the station's statistics reset, however asked).
    void OnStatisticsReset();
    // While a settings window that edits the product is open, the PLC cannot change it.
    void SetProductLocked(bool locked) { m_bProductLocked = locked; }

    const SPlcLinkState& LinkState() const { return m_link; }
    const SPlcSnapshot& Snapshot() const { return m_snapshot; }
    CPlcServer& Server() { return *m_pServer; }

signals:
    void LinkChanged(const SPlcLinkState& state);
    // The PLC's reset coil: the owner resets the statistics (and then calls OnStatisticsReset).
    void StatisticsResetRequested();
    // The PLC's lock (true) or clear (false) coil.
    void TargetsRequested(bool lock);
    // Another product is loaded (the product settings hold it now).
    void ProductLoaded(const QString& name);

private:
    void Push();
    void OnTrigger();
    void OnPartTriggered();
    void OnPartInspected(const SInspectedPart& part);
    void OnProductRequested(int number);
    void LoadProduct(int number);
    void CheckEngineFree();
    void OnClientsChanged(int clients, const QString& address, bool came, qint64 whenMs);
    int NumberOf(const std::string& product) const;

    const SPlcSettings m_settings;
    CProductSettings& m_product;
    std::unique_ptr<CPlcServer> m_pServer;
    QPointer<CStationInspection> m_pInspection;
    SPlcSnapshot m_snapshot;
    SPlcLinkState m_link;
    int m_nPendingProduct = 0; // waits for the part being judged
    // A part reported as timed out leaves the engine busy until it returns: not ready till then.
    QTimer m_engineWait;
    bool m_bProductLocked = false;
};

Q_DECLARE_METATYPE(SPlcLinkState)
