#pragma once
// The station's one document: operator and tool-window flags, the display layout, the product
// and serial settings, the notice and banner windows, and the handlers of almost every command
// of the toolbar and the camera pop-up menu. GUI thread only.
#include "DisplayMode.h"
#include "OutputCard.h"
#include "ParallelPort.h"
#include "ProductSettings.h"
#include "SerialSettings.h"
#include "UserDatabase.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

class CCameraView;
class CNoticeDlg;
class CTargetWnd;
class QDialog;
class QMenu;
class QWidget;

class CTorvaneDoc : public QObject {
    Q_OBJECT
public:
    CTorvaneDoc();
    // Writes the display layout back and unmaps the frame section.
    ~CTorvaneDoc() override;

    // Runs the command; false for ids the document does not handle.
    bool OnCommand(int id);
    // Enabling rule of a command id.
    bool IsCommandEnabled(int id) const;

    // The camera view last clicked (CCDView1..CCDView4), or null.
    void SetActiveView(CCameraView* view);
    CCameraView* ActiveView() const;

    // The camera pop-up menu at a screen position; its commands come back to OnCommand.
    void ShowCameraMenu(QPoint globalPos, QWidget* owner);
    // Fills a menu with the camera pop-up entries (also used by tests to inspect them).
    void BuildCameraMenu(QMenu* menu);

    void ReadDisplayMode();
    void ApplyDisplayMode();
    // Writes the layout back, but only once it has been read: a program that ends before its
    // deferred start-up keeps the stored layout. False when nothing was written.
    bool WriteDisplayMode() const;
    void ApplyLayout(DisplayMode mode);

    // Document flags. Change the ones the enabling rules read through SetFlag, so the toolbar
    // follows at once (it also re-reads them whenever the event loop goes idle).
    void SetFlag(bool CTorvaneDoc::*flag, bool value);
    bool m_bUserMgmtOpen = false;
    bool m_bProductMgmtOpen = false;
    bool m_bLoggedIn = false;
    bool m_bPortDlgOpen = false;
    bool m_bCameraDlgOpen = false;
    bool m_bTeachOpen = false;
    bool m_bTargetsShown = false;

    CNoticeDlg* m_pNoticeDlg = nullptr;
    QWidget* m_pBannerDlg = nullptr;
    std::string m_strDisplayMode = "左右";
    CProductSettings m_productSettings;
    COutputCard m_outputCard; // switched off by the main window's close request
    CSerialSettings m_serialSettings;
    CParallelPort m_parallelPort; // its destruction drives the data lines high
    CUserDatabase m_users;        // connected by the main view's initial update
    // The target windows over CCD1, CCD2 and CCD3, made at the deferred start-up; they live in
    // their views, so they are gone when the views are.
    QPointer<CTargetWnd> m_pTarget1;
    QPointer<CTargetWnd> m_pTarget2;
    QPointer<CTargetWnd> m_pTarget3;
    std::string m_strTempFolder;
    // Set when the station has ended its capture service at close; the document then removes
    // the frame section when it goes.
    bool m_bRemoveFrameSection = false;

signals:
    // A flag that an enabling rule reads has changed.
    void CommandStateChanged();

private:
    // Opens a tool window that may exist once: `flag` is set while it lives.
    void OpenToolWindow(bool CTorvaneDoc::*flag, QDialog* window);
    void OnFileOpen();
    void OnFlipSet();
    void OnAbout();
    void OnExit();
    void OnSwitchChinese();
    void ShowTarget(bool show);
    void HideAllTargets();

    QPointer<CCameraView> m_pActiveView;
    bool m_bDisplayModeRead = false;
};
