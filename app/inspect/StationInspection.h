#pragma once
// Inspection in the running station, behind [Inspect] Enabled: a part starts at its trigger
// source's Fired (a period, a parallel-port input, a remote module's input: MakeTriggerSource)
// or at the targets' lock; then the runner, the output pulse, and the part reported upwards.
// The station core owns it and forwards PartInspected. GUI thread only.
#include "InspectSettings.h"
#include "InspectedPart.h"
#include "InspectionTypes.h"
#include "PartFigures.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class CInspectionRunner;
class COutputCard;
class COutputPulse;
class CPartFrameSource;
class CProductSettings;
class CTriggerSource;

class CStationInspection : public QObject {
    Q_OBJECT
public:
    // `settings` and `card` must outlive the object; `frames` is where the part's frames come
    // from (CSharedPartFrames in the station); `trigger` starts the parts (null: only the
    // targets' lock and TriggerNow do, as the PLC's trigger coil through CPlcStation).
    // `engine` judges the frames (the library's Inspect when empty; tests script it).
    CStationInspection(const SInspectSettings& inspect, const CProductSettings& settings,
                       COutputCard* card, std::unique_ptr<CTriggerSource> trigger,
                       std::unique_ptr<CPartFrameSource> frames, QObject* parent = nullptr,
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
    void OnPartDone(const SInspectedPart& part, const SInspectionResult& result);

    SInspectSettings m_settings;
    const CProductSettings& m_product;
    std::string m_strOperator;
    std::int64_t m_nPartsJudged = 0;
    std::unique_ptr<CTriggerSource> m_pTrigger;
    std::unique_ptr<COutputPulse> m_pPulse;
    std::unique_ptr<CInspectionRunner> m_pRunner;
};
