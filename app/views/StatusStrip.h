#pragma once
// The thin strip along the bottom of the screen that stays visible in full screen, below the
// camera pictures in every layout: who is logged in, each shown camera's state and rate,
// whether the targets are locked, the trigger line, whether parts are inspected and what
// triggers them, the link to a remote I/O module, the PLC's link, the pixel under the mouse, the part log's
// state, the plant link, simulated devices and the clock. The frame places it and feeds it; each
// setter repaints only on a change. GUI thread only.
#include <QString>
#include <QWidget>

// The remote I/O module's link as the strip shows it.
enum class EIoLinkPane {
    kNone,       // no module configured: the pane is hidden
    kConnecting, // the first attempt has not ended yet
    kConnected,
    kLost,
};

// The PLC server's link as the strip shows it.
enum class EPlcLinkPane {
    kNone,      // no [Modbus] Listen: the pane is hidden
    kFailed,    // the server could not listen
    kListening, // no PLC has connected yet
    kConnected, // at least one client is connected
    kLost,      // the last client went away
};

class QLabel;
class CFittingLabel;

class CStatusStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 22;

    explicit CStatusStrip(QWidget* parent = nullptr);

    // The logged-in operator's name; empty when nobody is logged in.
    void SetOperator(const QString& name);
    // Each shown camera's state ("CCD1 live 29.9 fps  CCD2 NO SIGNAL").
    void SetCameras(const QString& text);
    void SetTargetsLocked(bool locked);
    void SetTriggerLine(bool high);
    // Whether parts are judged, and the trigger setting's text ("lock", "input:3", ...).
    void SetInspection(bool on, const QString& trigger);
    // The remote I/O module's link; `sinceMs` (wall clock) is when it was lost.
    void SetIoLink(EIoLinkPane state, qint64 sinceMs = 0);
    // The PLC server's link; `sinceMs` (wall clock) is when its last client went.
    void SetPlcLink(EPlcLinkPane state, qint64 sinceMs = 0);
    // The pixel read-out under the mouse ("CCD1(120,88) = 37").
    void SetReadout(const QString& text);
    // Devices that drive nothing ("Simulated: output card, parallel port"); empty hides the
    // note. The note takes the room the rest leaves: where `text` does not fit, `shortText`
    // is shown (elided at its end if need be), and the whole text is the note's tooltip.
    void SetSimulated(const QString& text, const QString& shortText = QString());
    void SetClock(const QString& text);
    // The plant link's state ("Plant: no broker, 12 waiting"); empty hides the pane. Its
    // tooltip holds the link's last notice (the broker's refusal, a file refused) as the log has
    // it.
    void SetPlantLink(const QString& text);
    void SetPlantLinkNotice(const QString& notice);
    // The part log's state ("Part log: writing", "LOG FULL: waiting 120 parts"); `trouble`
    // shows it in red: parts are not being written. A long text is elided, whole as tooltip.
    void SetPartLog(const QString& text, bool trouble);

    QString OperatorText() const;
    QString CamerasText() const;
    QString TargetsText() const;
    QString TriggerText() const;
    QString InspectionText() const; // the whole text, whatever the room
    QString IoLinkText() const;     // empty while hidden
    QString PlcLinkText() const;    // empty while hidden
    QString ReadoutText() const;
    QString SimulatedText() const;
    // What the note shows in the room it has now.
    QString SimulatedShownText() const;
    QString ClockText() const;
    QString PlantLinkText() const;
    QString PartLogText() const; // the whole text
    bool PartLogInTrouble() const;

private:
    QLabel* AddLabel(const char* name, int stretch = 0);
    static void SetText(QLabel* label, const QString& text);
    // A pane that shows the first of `texts` that fits, down to the last one.
    static void SetFittingTexts(CFittingLabel* label, const QStringList& texts);

    QLabel* m_pOperator;
    QLabel* m_pCameras;
    QLabel* m_pTargets;
    QLabel* m_pTrigger;
    CFittingLabel* m_pInspection;
    CFittingLabel* m_pIoLink;
    CFittingLabel* m_pPlcLink;
    QLabel* m_pReadout;
    CFittingLabel* m_pSimulated;
    QLabel* m_pClock;
    QLabel* m_pPlantLink = nullptr;
    CFittingLabel* m_pPartLog;
};
