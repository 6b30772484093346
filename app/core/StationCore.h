#pragma once
// The machine's job with no widget: the product and machine settings, the frame section, the
// trigger sources (the carrier line and the one [Inspect] Trigger names), the inspection with
// its output card and pulses, the part log, the plant link, camera health and the capture
// service's watchdog, and the operator session. Windows subscribe to its signals and call its
// operations; it reaches no window, so it runs under a QCoreApplication as well (the headless
// station). GUI (main) thread only.
#include "HealthMonitor.h"
#include "InspectedPart.h"
#include "OperatorSession.h"
#include "OutputCard.h"
#include "ParallelPort.h"
#include "PartFigures.h"
#include "PartLogStatus.h"
#include "ProductSettings.h"
#include "SerialSettings.h"
#include "TeachChange.h"

#include <QObject>
#include <QTimer>

#include <memory>

class CCarrierLine;
class CFrameSectionMap;
class CItemMeasurer;
class CPartLogWriter;
class CPlantLink;
class CPlcStation;
class CServiceWatchdog;
class CStationInspection;

Q_DECLARE_METATYPE(SInspectedPart)
Q_DECLARE_METATYPE(STeachSave)

class CStationCore : public QObject {
    Q_OBJECT
public:
    // Loads the product settings and starts the plant link and the part log.
    explicit CStationCore(QObject* parent = nullptr);
    // Stops the inspection, then the rest.
    ~CStationCore() override;

    // Maps the frame section and, when that works, watches the capture service. False when the
    // section cannot be mapped (no frames then; FrameSectionProblem says why).
    bool MapFrames();
    // Why the frame section is not mapped: kFrameSectionHeld or kServiceDown (said in the log).
    ESlotHealth FrameSectionProblem() const;
    // Reads the serial and parallel-port settings, opens the serial line (`serialFailed` and
    // `serialProblem` as OpenSerialPort says them), starts the carrier line and the inspection.
    void StartMachine(bool* serialFailed = nullptr, QString* serialProblem = nullptr);
    // Polls camera health every 100 ms by itself (without a frame tick that calls PollCameras).
    void PollCamerasEvery100Ms();
    // One look at camera health and the capture service; camera changes go to the plant link
    // and out as CameraStateChanged. Nothing once the station closes.
    void PollCameras();
    // The station closes: no more health checks or parts, outputs switched off, the capture
    // service ended, and the frame section's name removed when the core goes.
    void Shutdown();

    // With [Inspect] Enabled=1: starts inspecting (once the parallel port's settings are read).
    void StartInspection();
    // No more triggers or parts (waits for an engine call that runs).
    void StopInspection();
    // Starts or stops inspection and writes [Inspect] Enabled for the next start; false (and
    // nothing changes) when the setting cannot be written.
    bool SetInspectionOn(bool on);
    // The inspection, null while it is off.
    CStationInspection* Inspection() const { return m_pInspection.get(); }
    // Inspects the part in place now ("manual"); false while inspection is off or busy.
    bool InspectNow();
    // The targets were locked (true) or cleared (false) by the operator or after the carrier
    // line's trigger: with Trigger=lock an operator's lock judges a part.
    void OnTargetsLocked(bool locked);
    // The port window is open: no outputs are written.
    void SetOutputsSuspended(bool suspended);
    // "Reset Statistics" (the operator's or the PLC's): the counts restart (StatisticsReset),
    // said to the plant and the PLC.
    void ResetStatistics();
    // The teach sheet's live measuring while inspection is on; null while it is off.
    std::unique_ptr<CItemMeasurer> NewTeachMeasurer() const;

    COperatorSession& Session() { return m_session; }
    const COperatorSession& Session() const { return m_session; }
    CProductSettings& Settings() { return m_productSettings; }
    const CProductSettings& Settings() const { return m_productSettings; }
    CSerialSettings& SerialSettings() { return m_serialSettings; }
    COutputCard& OutputCard() { return m_outputCard; }
    CParallelPort& ParallelPort() { return m_parallelPort; }
    CPlantLink& Plant() { return *m_pPlant; }
    CHealthMonitor& Health() { return m_health; }
    const CFrameSectionMap& FrameSection() const { return *m_pSection; }
    CCarrierLine& CarrierLine() { return *m_pCarrier; }
    // The PLC's server ([Modbus] Listen), null without one.
    CPlcStation* Plc() const { return m_pPlc.get(); }

signals:
    // A part was judged (or timed out).
    void PartInspected(const SInspectedPart& part);
    // What the last part's inspection measured (after PartInspected); figures with bShown
    // false when inspection stops.
    void PartFiguresChanged(const SPartFigures& figures);
    // The part the figures show is gone (a new trigger, or the targets were released).
    void PartFiguresAged();
    // The carrier line's level, when it changes (and once at the first poll).
    void TriggerLineChanged(bool high);
    // The carrier line saw a part arrive (true: the targets lock) or leave (false: they clear).
    void TargetsLockTriggered(bool lock);
    // The counts restart (the results view's).
    void StatisticsReset();
    // The PLC asked to lock (true) or clear (false) the targets.
    void TargetsRequested(bool lock);
    // A camera's health changed (slot 0 or 1).
    void CameraStateChanged(int slot, ESlotHealth health, double fps);
    // Inspection started or stopped.
    void InspectingChanged(bool on);
    // A save changed stored settings (stamped with the operator; after the part log has it).
    void TeachSaved(const STeachSave& save);
    // The part log wrote a teach save (the history window reloads).
    void TeachSaveRecorded();
    // The part log could (true) or could not (false) write its last batch; parts dropped so far.
    void PartLogStateChanged(bool bWriting, qint64 nDropped);
    void PartLogStatusChanged(const SPartLogStatus& status);

private:
    void StartPlantLink();
    void StartPartLog();
    // The PLC server of [Modbus] Listen (nothing without it).
    void StartPlcLink();
    void OnTeachSaved(STeachSave save);
    void OnCarrierFired();
    void ReportCameras();

    COperatorSession m_session;
    CProductSettings m_productSettings;
    COutputCard m_outputCard;
    CSerialSettings m_serialSettings;
    CParallelPort m_parallelPort; // its destruction drives the data lines high
    std::unique_ptr<CPlantLink> m_pPlant;
    std::unique_ptr<CPartLogWriter> m_pPartLog;
    std::unique_ptr<CPlcStation> m_pPlc; // before the inspection it watches goes
    std::unique_ptr<CFrameSectionMap> m_pSection;
    std::unique_ptr<CCarrierLine> m_pCarrier;
    CHealthMonitor m_health;
    std::unique_ptr<CServiceWatchdog> m_pWatchdog;
    QTimer m_cameraPoll;
    bool m_bClosing = false;
    bool m_bOutputsSuspended = false;
    bool m_bCarrierLocking = false;   // the carrier line's lock is being passed to the targets
    int m_nPlantHealth[2] = {-1, -1}; // -1: nothing said yet
    int m_nServiceStarts = -1;        // -1: not looked yet
    std::unique_ptr<CStationInspection> m_pInspection; // last: stops before the rest goes
};
