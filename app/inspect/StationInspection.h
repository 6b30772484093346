#pragma once
// Inspection in the running station, behind [Inspect] Enabled: the trigger sources (the
// targets' lock, a parallel-port input's rising edge, a period, a remote module's input edge), the
// runner, the output pulse, and the part reported upwards. The document owns it and forwards
// PartInspected. GUI thread only.
#include "InspectSettings.h"
#include "InspectedPart.h"
#include "InspectionTypes.h"
#include "PartFigures.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

class CInspectionRunner;
class CModbusLink;
class COutputCard;
class COutputPulse;
class CParallelPort;
class CPartFrameSource;
class CProductSettings;

class CStationInspection : public QObject {
    Q_OBJECT
public:
    // `settings`, `card` and `port` must outlive the object; `frames` is where the part's
    // frames come from (CSharedPartFrames in the station). Starts the trigger sources.
    // Trigger=modbus-input:N watches `triggerLink`, or when it is null the link of the remote
    // module that "[OutputCard] Device=modbus:..." names (without one it says so and never
    // triggers). `engine` judges the frames (the library's Inspect when empty; tests script it).
    CStationInspection(const SInspectSettings& inspect, const CProductSettings& settings,
                       COutputCard* card, CParallelPort* port,
                       std::unique_ptr<CPartFrameSource> frames, QObject* parent = nullptr,
                       std::shared_ptr<CModbusLink> triggerLink = nullptr,
                       std::function<SInspectionResult(const SInspectionInput&)> engine = {});
    ~CStationInspection() override;

    // The targets were locked: a part is in place (used with Trigger=lock).
    void OnTargetsLocked();
    // Inspects the part in place now, whatever the trigger setting ("manual", "every:100" ...).
    bool TriggerNow(const std::string& source);
    // The port window is open: no outputs are written.
    void SetOutputsSuspended(bool suspended);
    // What a part judged while nobody is logged in carries as its operator.
    static constexpr const char* kNoOperator = "none";
    // The logged-in operator the parts judged from now on carry (empty: nobody, kNoOperator).
    void SetOperator(const std::string& name) { m_strOperator = name; }
    const std::string& Operator() const { return m_strOperator; }

    CInspectionRunner& Runner() { return *m_pRunner; }
    const SInspectSettings& Settings() const { return m_settings; }

signals:
    void PartInspected(const SInspectedPart& part);
    // What the engine measured of the part, for drawing over the live views (right after
    // PartInspected).
    void PartMeasured(const SPartFigures& figures);
    // A trigger started a part: the figures of the last one no longer show what is under the
    // cameras.
    void PartTriggered();

private:
    void PollInput();
    void WatchModbusInput(std::shared_ptr<CModbusLink> link);
    void OnPartDone(const SInspectedPart& part, const SInspectionResult& result);

    SInspectSettings m_settings;
    const CProductSettings& m_product;
    CParallelPort* m_pPort;
    std::string m_strOperator;
    bool m_bInputWasActive = false;
    std::int64_t m_nPartsJudged = 0;
    QTimer m_trigger;                            // every:MS, or the input poll of input:N
    std::shared_ptr<CModbusLink> m_pTriggerLink; // Trigger=modbus-input:N
    std::unique_ptr<COutputPulse> m_pPulse;
    std::unique_ptr<CInspectionRunner> m_pRunner;
};
