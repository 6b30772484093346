#pragma once
// The station's one document: the tool-window flags, the display layout, the targets, and the
// handlers of almost every command of the toolbar and the camera pop-up menu. The machine's job
// (settings, inspection, outputs, part log, plant link, operator session) is the station
// core's, which the document owns and routes commands to; it never touches the main frame's
// widgets: a new layout and a close request go out as signals. GUI thread only.
#include "DisplayMode.h"
#include "LayoutState.h"
#include "StationCore.h"
#include "StationTargets.h"
#include "StationViews.h"
#include "UserDatabase.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <string>

class CCameraView;
class CHistoryWnd;
class CPlantLink;
class CPlcStation;
class CTargetWnd;
class QDialog;
class QMenu;
class QWidget;

class CTorvaneDoc : public QObject {
    Q_OBJECT
public:
    CTorvaneDoc();
    // Writes the display layout back.
    ~CTorvaneDoc() override;

    // The machine's job: the windows subscribe to it and call it.
    CStationCore& Core() { return *m_pCore; }
    const CStationCore& Core() const { return *m_pCore; }
    CProductSettings& Settings() { return m_pCore->Settings(); }
    COperatorSession& Session() { return m_pCore->Session(); }
    // Plant messages: the parts, teach saves and events go to the broker of [Plant].
    CPlantLink& Plant() { return m_pCore->Plant(); }

    // With [Inspect] Enabled=1: starts inspecting (the deferred start-up, once the parallel
    // port's settings are read); its parts come out as PartInspected. Nothing otherwise.
    void StartInspection() { m_pCore->StartInspection(); }
    // No more triggers or parts (waits for an engine call that runs).
    void StopInspection() { m_pCore->StopInspection(); }
    // The Setup menu's "Inspection": starts or stops inspection and writes [Inspect] Enabled, so
    // the next start does the same.
    void SetInspectionOn(bool on);
    // The station's inspection, null while it is off.
    CStationInspection* Inspection() const { return m_pCore->Inspection(); }
    // The targets were locked: a part is in place.
    void OnTargetsLocked(bool locked) { m_pCore->OnTargetsLocked(locked); }
    // The station's PLC server ([Modbus] Listen), null without one.
    CPlcStation* Plc() const { return m_pCore->Plc(); }

    // The camera views as the main frame made them (the targets, the tool windows' places and
    // the teach sheet reach them through these).
    void SetViews(const SStationViews& views) { m_views = views; }
    const SStationViews& Views() const { return m_views; }

    // The window the document's dialogs open over (the main frame); may be null.
    void SetDialogParent(QWidget* parent) { m_pDialogParent = parent; }

    // Runs the command; false for ids the document does not handle.
    bool OnCommand(int id);
    // Enabling rule of a command id.
    bool IsCommandEnabled(int id) const;

    // The camera view last clicked (CCDView1..CCDView4), or null.
    void SetActiveView(CCameraView* view);
    CCameraView* ActiveView() const;

    // The camera pop-up menu at a screen position; its commands come back to OnCommand.
    void ShowCameraMenu(QPoint globalPos, QWidget* owner);
    // A target's menu: its own entries, a separator, then the camera pop-up.
    void ShowTargetMenu(QPoint globalPos, CTargetWnd* target);
    // Fills a menu with the camera pop-up entries (also used by tests to inspect them).
    void BuildCameraMenu(QMenu* menu);

    void ReadDisplayMode() { m_layout.Read(); }
    void ApplyDisplayMode() { ApplyLayout(m_layout.Layout()); }
    // Writes the layout back, but only once it has been read: a program that ends before its
    // deferred start-up keeps the stored layout. False when nothing was written.
    bool WriteDisplayMode() const { return m_layout.Write(); }
    // Hides the targets and applies the layout (LayoutChanged follows).
    void ApplyLayout(DisplayMode mode);
    DisplayMode Layout() const { return m_layout.Layout(); }
    // The layout as stored in "setup.ini" ("左右" ...).
    std::string DisplayModeText() const { return m_layout.Text(); }

    // Which tool windows are open (each may exist once). The document sets them as its windows
    // open and close and announces each change as CommandStateChanged; the toolbar also re-reads
    // the enabling rules whenever the event loop goes idle.
    bool IsUserMgmtOpen() const { return m_bUserMgmtOpen; }
    bool IsProductMgmtOpen() const { return m_bProductMgmtOpen; }
    bool IsPortDlgOpen() const { return m_bPortDlgOpen; }
    bool IsCameraDlgOpen() const { return m_bCameraDlgOpen; }
    bool IsTeachOpen() const { return m_bTeachOpen; }
    bool IsHistoryOpen() const { return m_bHistoryOpen; }

    // The operators' table, connected by the main view's initial update.
    CUserDatabase& Users() { return m_users; }
    // The target windows, the notice and the transient folder, made at the deferred start-up.
    CStationTargets& Targets() { return m_targets; }
    const CStationTargets& Targets() const { return m_targets; }

signals:
    // A flag that an enabling rule reads has changed.
    void CommandStateChanged();
    // A layout was applied: the frame lays out its splitters and zooms the views.
    void LayoutChanged(DisplayMode mode);
    // Exit or a language switch: the main window is to close.
    void CloseRequested();
    // A part was inspected (routed from the inspection runner to the results view, the part
    // log and the plant publisher).
    void PartInspected(const SInspectedPart& part);
    // What the last part's inspection measured, for the live views to draw (after
    // PartInspected); figures with bShown false when inspection stops.
    void PartFiguresChanged(const SPartFigures& figures);
    // The part the figures show is gone (a new trigger, or the targets were released): the
    // views mark them as a past part's.
    void PartFiguresAged();
    // "Reset Statistics": the results view zeroes every count.
    void StatisticsResetRequested();
    // A save changed stored settings (routed to the teach record and the plant publisher).
    void TeachSaved(const STeachSave& save);
    // The part log could (true) or could not (false) write its last batch; parts dropped so far.
    void PartLogStateChanged(bool bWriting, qint64 nDropped);
    // The part log's state for the status strip and the results view's mark.
    void PartLogStatusChanged(const SPartLogStatus& status);

private:
    // Tests write a flag without the signal, to check that idle re-reads it.
    friend class CTorvaneDocTestPeer;

    // Sets a tool window's flag; the output card and the PLC's product lock follow, and
    // CommandStateChanged goes out.
    void SetFlag(bool CTorvaneDoc::*flag, bool value);
    bool m_bUserMgmtOpen = false;
    bool m_bProductMgmtOpen = false;
    bool m_bPortDlgOpen = false;
    bool m_bCameraDlgOpen = false;
    bool m_bTeachOpen = false;
    bool m_bHistoryOpen = false;

    std::unique_ptr<CStationCore> m_pCore;
    CUserDatabase m_users;
    CStationTargets m_targets;

    // Layouts, video, zoom, marks and targets of the active view.
    bool OnViewCommand(int id);
    // Files, windows, operators, language and exit.
    bool OnWindowCommand(int id);
    // Inspection on and off, a part now, the statistics reset.
    bool OnInspectionCommand(int id);
    // Opens a tool window that may exist once: `flag` is set while it lives.
    // Where a tool window opens: centred on the screen, or beside the picture of the camera
    // view it edits, clear of the other pictures where there is room: the active view (the
    // camera settings: the camera the operator clicked), or CCD1 (the teach sheet, whose first
    // page is CCD1's).
    enum class EToolPlace { kCentred, kBesideActiveView, kBesideCcd1 };
    void OpenToolWindow(bool CTorvaneDoc::*flag, QDialog* window,
                        EToolPlace place = EToolPlace::kCentred);
    // The top-left corner of a window of `window` (frame included) beside `edited`'s picture
    // (CCD1 when it is null or hidden).
    QPoint BesideView(const CCameraView* edited, const QSize& window) const;
    void OnFileOpen();
    // The login window; the operator it accepts logs in to the session.
    void OnLogin();
    void OnFlipSet();
    void OnAbout();
    void OnExit();
    void OnSwitchChinese();
    void ShowTarget(bool show);
    // The flip window's choice, for the camera of the view active now.
    void ApplyFlips(bool vertical, bool horizontal);

    // The core's news to the windows: parts, figures, teach saves, the part log, logins.
    void ForwardCore();
    // The teach record's window while open.
    void OpenHistory();
    QPointer<CHistoryWnd> m_pHistory;

    SStationViews m_views;
    QPointer<CCameraView> m_pActiveView;
    QPointer<QWidget> m_pDialogParent;
    CLayoutState m_layout;
};
