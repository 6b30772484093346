/*
 * Joins the station's parts: triggers, inspection, cameras, outputs, part log, plant link and PLC.
 * A carrier or target lock leads to the inspection, whose PartInspected signal is passed on by the
 * core to the plant link and the part log. The inspection is created and destroyed as it is
 * switched on and off, so operator and output suspension are kept here and handed to each new one.
 * Inspection, PLC, log and watchdog may be absent and are tested before use. Call MapFrames before
 * StartMachine, and Shutdown at the end.
 */
#include "StationCore.h"

#include "AppUtil.h"
#include "CarrierLine.h"
#include "Diagnostics.h"
#include "FrameSection.h"
#include "FrameSectionMap.h"
#include "LiveItemMeasurer.h"
#include "ModbusLinks.h"
#include "PartLogWriter.h"
#include "PlcStation.h"
#include "PlantLink.h"
#include "ProfileFile.h"
#include "Prokill.h"
#include "ResultsDb.h"
#include "SectionOwner.h"
#include "SerialPortOpen.h"
#include "ServiceWatchdog.h"
#include "SetupFile.h"
#include "SharedPartFrames.h"
#include "StationInspection.h"
#include "TeachRecord.h"
#include "TriggerSources.h"
#include "ValueForms.h"

int BuildLanguageCode(); // each language build defines it

CStationCore::CStationCore(QObject* parent)
    : QObject(parent), m_pCarrier(std::make_unique<CCarrierLine>()) {
    // Registered so that queued signals can carry these structs.
    qRegisterMetaType<SInspectedPart>("SInspectedPart");
    qRegisterMetaType<STeachSave>("STeachSave");
    // The order matters: the plant link takes its product name from the loaded settings, and
    // StartPlcLink captures the plant link's pointer, which must exist by then.
    m_productSettings.LoadAll();
    StartPlantLink();
    StartPartLog();
    StartPlcLink();
    connect(&m_session, &COperatorSession::Changed, this, [this](const QString& name) {
        m_pPlant->OnOperatorChanged(name);
        // With inspection off the name is not lost: StartInspection reads it from the session.
        if (m_pInspection)
            m_pInspection->SetOperator(name.toStdString());
    });
    connect(m_pCarrier.get(), &CCarrierLine::LevelChanged, this, &CStationCore::TriggerLineChanged);
    connect(m_pCarrier.get(), &CTriggerSource::Fired, this, &CStationCore::OnCarrierFired);
    connect(m_pCarrier.get(), &CCarrierLine::Released, this,
            [this] { emit TargetsLockTriggered(false); });
    connect(&m_cameraPoll, &QTimer::timeout, this, &CStationCore::PollCameras);
}

CStationCore::~CStationCore() {
    // The PLC station was given a raw pointer to the inspection, so it is cleared before the
    // object goes.
    if (m_pPlc)
        m_pPlc->SetInspection(nullptr);
    m_pInspection.reset(); // no part reaches a log or link that is going
}

void CStationCore::StartPlantLink() {
    std::string problem;
    const SPlantSettings plant = ReadPlantSettings(&problem);
    if (!problem.empty())
        Report("%s\n", problem.c_str());
    SPlantStatus status;
    status.strVersion = "2.00";
    status.strLanguage = BuildLanguageCode() == 0 ? "zh" : "en";
    status.strProduct = m_productSettings.m_strName;
    status.cameras = {{"CCD1", "service_down", 0}, {"CCD2", "service_down", 0}};
    m_pPlant = std::make_unique<CPlantLink>(plant, status, this);
    connect(this, &CStationCore::PartInspected, m_pPlant.get(), &CPlantLink::OnPartInspected);
    connect(this, &CStationCore::TeachSaved, m_pPlant.get(), &CPlantLink::OnTeachSaved);
    // The plant link is the connection's context object, so Qt drops the connection when the link
    // is destroyed and the captured pointer is not used afterwards.
    connect(&CModbusLinks::Instance(), &CModbusLinks::LinkChanged, m_pPlant.get(),
            [plant = m_pPlant.get()](const SModbusLinkState& state) {
                plant->OnIoLinkChanged(state.strEndpoint, state.bConnected);
            });
}

void CStationCore::StartPlcLink() {
    const SPlcSettings settings = ReadPlcSettings();
    // With the PLC off m_pPlc stays null, which is why its other uses test it.
    if (!settings.IsOn())
        return;
    m_pPlc = std::make_unique<CPlcStation>(settings, m_productSettings);
    connect(m_pPlc.get(), &CPlcStation::StatisticsResetRequested, this,
            &CStationCore::ResetStatistics);
    connect(m_pPlc.get(), &CPlcStation::TargetsRequested, this, &CStationCore::TargetsRequested);
    connect(m_pPlc.get(), &CPlcStation::ProductLoaded, m_pPlant.get(),
            [plant = m_pPlant.get()](const QString& name) { plant->OnProductChanged(name); });
    connect(m_pPlc.get(), &CPlcStation::LinkChanged, m_pPlant.get(),
            [plant = m_pPlant.get()](const SPlcLinkState& state) {
                plant->OnPlcLinkChanged(state.strDetail, state.nClients);
            });
}

void CStationCore::StartPartLog() {
    SPartLogOptions options;
    options.strPath = CResultsDb::DefaultPath();
    if (options.strPath.empty())
        return;
    const std::string setup = SetupFilePath();
    options.nKeepDays =
        static_cast<int>(ToLong(ReadProfileString(setup, "History", "KeepDays", "90")));
    options.nKeepParts = ToLong(ReadProfileString(setup, "History", "KeepParts", "5000000"));
    // Text such as "abc" reads as 0, so non-numeric, zero and negative limits all become the
    // default.
    if (options.nKeepDays <= 0)
        options.nKeepDays = 90;
    if (options.nKeepParts <= 0)
        options.nKeepParts = 5'000'000;
    m_pPartLog = std::make_unique<CPartLogWriter>(options);
    connect(this, &CStationCore::PartInspected, this,
            [this](const SInspectedPart& part) { m_pPartLog->Add(part); });
    connect(&TeachSaveNotifier(), &CTeachSaveNotifier::Saved, this, &CStationCore::OnTeachSaved);
    // Queued, so the receivers run from this object's event loop, whichever thread the writer
    // emits from.
    connect(m_pPartLog.get(), &CPartLogWriter::StateChanged, this,
            &CStationCore::PartLogStateChanged, Qt::QueuedConnection);
    connect(
        m_pPartLog.get(), &CPartLogWriter::StatusChanged, this,
        [this](const SPartLogStatus& status) {
            m_pPlant->OnPartLogChanged(PartLogStateName(status.eState), status.nWaiting,
                                       status.nDropped, QString::fromStdString(status.strReason));
            emit PartLogStatusChanged(status);
        },
        Qt::QueuedConnection);
    connect(m_pPartLog.get(), &CPartLogWriter::TeachSaveRecorded, this,
            &CStationCore::TeachSaveRecorded, Qt::QueuedConnection);
}

void CStationCore::OnTeachSaved(STeachSave save) {
    // The save is a copy, stamped with the operator before the log and the listeners get it.
    save.strOperator = m_session.Name().toStdString();
    // A revert wrote the files behind the settings' back: take the values in again.
    if (save.strWhat == "revert")
        m_productSettings.LoadAll();
    if (m_pPartLog)
        m_pPartLog->AddTeachSave(save);
    emit TeachSaved(save);
}

bool CStationCore::MapFrames() {
    // A map that exists already is kept, even one StartInspection made with false, and just tested
    // again; so this belongs before StartMachine.
    if (!m_pSection)
        m_pSection = std::make_unique<CFrameSectionMap>();
    if (!m_pSection->IsMapped()) {
        const std::string name = GetFrameSectionName();
        uid_t owner = 0;
        if (IsHeldByAnotherUser(name, &owner))
            Report("frame section %s is held by another user (uid %u): no pictures can be shown\n",
                   name.c_str(), static_cast<unsigned>(owner));
        else
            Report("frame section %s cannot be created or mapped: no pictures can be shown\n",
                   name.c_str());
        return false;
    }
    // Made only once the frames are mapped; without them PollCameras has no watchdog to poll.
    m_pWatchdog =
        MakeServiceWatchdog(kCaptureServiceName, CAppUtil::GetAppFolder() + kCaptureServiceName);
    return true;
}

ESlotHealth CStationCore::FrameSectionProblem() const {
    // The owner is looked up again on each call, so the answer follows a change of holder.
    return IsHeldByAnotherUser(GetFrameSectionName()) ? ESlotHealth::kFrameSectionHeld
                                                      : ESlotHealth::kServiceDown;
}

void CStationCore::StartMachine(bool* serialFailed, QString* serialProblem) {
    m_serialSettings.Read();
    // The first poll comes from the event loop, so the port settings and the inspection below are
    // in place before the carrier can fire.
    m_pCarrier->Start(OpenSerialPort(m_serialSettings, serialFailed, serialProblem));
    m_parallelPort.ReadSettings();
    StartInspection();
}

void CStationCore::PollCamerasEvery100Ms() {
    m_cameraPoll.start(100);
}

void CStationCore::PollCameras() {
    if (m_bClosing)
        return; // the station has ended the service itself
    m_health.Poll();
    if (m_pWatchdog)
        m_pWatchdog->Poll();
    ReportCameras();
}

void CStationCore::ReportCameras() {
    for (int slot = 0; slot < 2; ++slot) {
        const ESlotHealth health = m_health.Health(slot);
        // Just changes of health go out, so the frame rate sent along is that of the moment of
        // change, not a running figure.
        if (static_cast<int>(health) == m_nPlantHealth[slot])
            continue;
        m_nPlantHealth[slot] = static_cast<int>(health);
        // The states not named here, a section held by another user among them, are told as
        // "service_down".
        const char* state = health == ESlotHealth::kLive ? "live"
                            : health == ESlotHealth::kNoSignal || health == ESlotHealth::kNoCamera
                                ? "no_signal"
                                : "service_down";
        m_pPlant->OnCameraChanged(slot, QString::fromLatin1(state), m_health.FramesPerSecond(slot));
        if (m_pPlc)
            m_pPlc->OnCameraChanged(slot, QString::fromLatin1(state));
        emit CameraStateChanged(slot, health, m_health.FramesPerSecond(slot));
    }
    if (m_pWatchdog && m_pWatchdog->Starts() != m_nServiceStarts) {
        // While the stored count is negative, the first reading is just a baseline. After that a
        // step from 1 to 2 is told as a restart.
        if (m_nServiceStarts >= 0 && m_pWatchdog->Starts() > m_nServiceStarts)
            m_pPlant->OnServiceRestarted();
        m_nServiceStarts = m_pWatchdog->Starts();
    }
}

void CStationCore::Shutdown() {
    if (m_bClosing)
        return;
    // Set before anything is stopped: from here StartInspection refuses and PollCameras does
    // nothing, so the watchdog is not polled while the service is being ended.
    m_bClosing = true;
    m_cameraPoll.stop();
    StopInspection();             // no part after the outputs are switched off
    m_outputCard.ResetAndClose(); // a failure is ignored: the close goes on
    EndProcess(kCaptureServiceName);
    if (m_pSection)
        m_pSection->RemoveOnClose();
}

void CStationCore::StartInspection() {
    const SInspectSettings settings = ReadInspectSettings();
    // A second call while an inspection runs changes nothing.
    if (!settings.bEnabled || m_pInspection || m_bClosing)
        return;
    // Before the frames are mapped the part frames find no slot: they time out as NG.
    if (!m_pSection)
        m_pSection = std::make_unique<CFrameSectionMap>(false);
    // The inspection works on this object's own output card and parallel port through pointers,
    // and on its frame section, so it must be gone before they are.
    m_pInspection =
        std::make_unique<CStationInspection>(settings, m_productSettings, &m_outputCard,
                                             MakeTriggerSource(settings.trigger, &m_parallelPort),
                                             std::make_unique<CSharedPartFrames>(*m_pSection));
    // Operator and suspension may have been set while no inspection existed, so they are applied
    // now.
    m_pInspection->SetOperator(m_session.Name().toStdString());
    m_pInspection->SetOutputsSuspended(m_bOutputsSuspended);
    // Passed on signal to signal: listeners connect to the core once and need not reconnect when
    // the inspection is rebuilt.
    connect(m_pInspection.get(), &CStationInspection::PartInspected, this,
            &CStationCore::PartInspected);
    connect(m_pInspection.get(), &CStationInspection::PartMeasured, this,
            &CStationCore::PartFiguresChanged);
    connect(m_pInspection.get(), &CStationInspection::PartTriggered, this,
            &CStationCore::PartFiguresAged);
    m_pPlant->OnInspectingChanged(true);
    if (m_pPlc)
        m_pPlc->SetInspection(m_pInspection.get());
    emit InspectingChanged(true);
}

void CStationCore::StopInspection() {
    // Shutdown calls this with inspection off too; then no signal is sent.
    if (!m_pInspection)
        return;
    m_pPlant->OnInspectingChanged(false);
    // The PLC station lets go of its pointer before the object is destroyed.
    if (m_pPlc)
        m_pPlc->SetInspection(nullptr);
    m_pInspection.reset();
    emit PartFiguresChanged(SPartFigures()); // the last part's figures go with it
    emit InspectingChanged(false);
}

bool CStationCore::SetInspectionOn(bool on) {
    // Remembered in the form the start reads ("1" on); the other [Inspect] keys stay.
    const SettingKey enabled{"Inspect", "Enabled", "0"};
    // Written first, because StartInspection reads the settings anew and would refuse while
    // "Enabled" is still 0. A failed write leaves the running state as it was.
    if (!WriteSetting(enabled, on ? "1" : "0", DataFolder::Create))
        return false;
    if (on)
        StartInspection();
    else
        StopInspection();
    // True means the setting was stored, not that an inspection runs: during closing none is
    // started.
    return true;
}

bool CStationCore::InspectNow() {
    // False when inspection is off; otherwise the inspection's own answer.
    return m_pInspection && m_pInspection->TriggerNow("manual");
}

void CStationCore::OnCarrierFired() {
    // The part is judged whether or not the targets can take its pictures.
    if (m_pInspection)
        m_pInspection->OnTargetsLocked();
    // A listener may answer the signal by calling OnTargetsLocked(true) before emit returns. The
    // flag marks that lock as the carrier's, so the same part is not judged twice.
    m_bCarrierLocking = true;
    emit TargetsLockTriggered(true);
    m_bCarrierLocking = false;
}

void CStationCore::OnTargetsLocked(bool locked) {
    if (!locked)
        emit PartFiguresAged(); // the part has left
    // A lock that did not come from the carrier is passed to the inspection here.
    if (locked && !m_bCarrierLocking && m_pInspection)
        m_pInspection->OnTargetsLocked();
    m_pPlant->OnTargetLocked(locked);
}

void CStationCore::SetOutputsSuspended(bool suspended) {
    // Kept as well as passed on, so an inspection started later is suspended too.
    m_bOutputsSuspended = suspended;
    if (m_pInspection)
        m_pInspection->SetOutputsSuspended(suspended);
}

// A reset the PLC asked for takes this path as well, so the PLC station is also told of its own
// request.
void CStationCore::ResetStatistics() {
    emit StatisticsReset();
    m_pPlant->OnStatisticsReset();
    if (m_pPlc)
        m_pPlc->OnStatisticsReset();
}

std::unique_ptr<CItemMeasurer> CStationCore::NewTeachMeasurer() const {
    if (!m_pInspection || !m_pSection)
        return nullptr; // inspection off: "测试" and "校正" stay inert
    // Each measurer gets its own frames object on the shared section.
    return std::make_unique<CLiveItemMeasurer>(m_productSettings,
                                               std::make_unique<CSharedPartFrames>(*m_pSection));
}
