#pragma once
// The station's only top-level window: toolbar, status bar and three thin splitters holding
// the six camera panes, the results view and the main form view. In full screen the camera
// grid fills the screen and everything else lies beyond the screen edges. GUI thread only.
#include "DisplayMode.h"

#include <QMainWindow>
#include <QRect>
#include <map>

class CCDView1;
class CCDView2;
class CCDView3;
class CCDView4;
class CCDView5;
class CCDView6;
class CCameraView;
class CImageToolBar;
class CRstView;
class CStatusStrip;
class CThinSplitterWnd;
class CTorvaneDoc;
class CTorvaneView;
class CVerdictGlance;
class CWindowEndpoint;
class QLabel;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // The status pane with the shown cameras' frames per second and frame age.
    static constexpr int kPaneCameraRates = 61451;

    explicit CMainFrame(CTorvaneDoc* doc);
    ~CMainFrame() override;

    // Builds toolbar, status bar, splitters and views. False when a part cannot be made.
    bool Create();
    // Each view's initial update; false when the main view's start-up closed the window.
    bool InitialUpdate();

    void SetPaneText(int paneId, const QString& text);
    QString PaneText(int paneId) const;
    void EnterFullScreen();
    // The splitters and the views' zoom of a layout (on the document's LayoutChanged).
    void ApplyPaneLayout(DisplayMode mode);
    // The banner to a corner of the grid clear of the pictures and results grids on the
    // screen (after a layout, and whenever a view places its picture).
    void PlaceBanner();
    // Listens for messages to the window title (close); false when no endpoint could be made.
    bool ListenOnTitle(const QString& title);

    CThinSplitterWnd* m_wndResultSplitter = nullptr;
    CThinSplitterWnd* m_wndGridSplitter = nullptr;
    CThinSplitterWnd* m_wndOuterSplitter = nullptr;
    bool m_bFullScreen = false;
    QRect m_rcFullScreen;

    CImageToolBar* ToolBar() const { return m_pToolBar; }
    // The strip below the camera grid, on screen in full screen.
    CStatusStrip* StatusStrip() const { return m_pStrip; }
    // The camera grid's height: the screen less the status strip.
    int GridHeight() const;
    // What the strip shows of the document's state (operator, targets) and the simulated
    // devices; run whenever the event loop goes idle, cheap when nothing changed.
    void UpdateStatusStrip();
    CTorvaneView* MainView() const { return m_pMainView; }
    bool IsClosing() const { return m_bClosing; }

    CCDView1* m_pView1 = nullptr;
    CCDView2* m_pView2 = nullptr;
    CCDView3* m_pView3 = nullptr;
    CCDView4* m_pView4 = nullptr;
    CCDView5* m_pView5 = nullptr;
    CCDView6* m_pView6 = nullptr;
    CRstView* m_pResultView = nullptr;
    // The verdict at a glance over the camera views in the other layouts ([BMPDisplay]
    // VerdictGlance=1), null otherwise.
    CVerdictGlance* m_pCornerGlance = nullptr;

    // The toolbar's enabling, from the document's rules.
    void UpdateToolBarEnabling();
    // No tool-bar menu: the station's only menus are its own.
    QMenu* createPopupMenu() override { return nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool CreateToolBar();
    void CreateStatusBar();
    bool CreateClient();
    // The parts of the client, made in this order: the main view below the grid (its signals to
    // the panes), the results view beside the grid, the camera grid with its views.
    void CreateMainView();
    void CreateResultView();
    void CreateCameraGrid();
    // What the camera views report goes to the status bar and the document.
    void ConnectCameraView(CCameraView* view);
    // The document's news of the part a verdict glance shows (aged, gone).
    void ConnectGlance(CVerdictGlance* glance);
    // The login state, pushed to the views whose regions an operator may edit.
    void PushEditAllowed();
    void ZoomForLayout(DisplayMode mode);

    CTorvaneDoc* m_pDoc;
    CImageToolBar* m_pToolBar = nullptr;
    CStatusStrip* m_pStrip = nullptr;
    bool m_bCamerasSimulated = false; // [Capture] Source=simulated, read once at creation
    CTorvaneView* m_pMainView = nullptr;
    CWindowEndpoint* m_pEndpoint = nullptr;
    std::map<int, QLabel*> m_panes;
    bool m_bClosing = false;
};

// Colour depth, width and height of the primary screen; all 0 when it cannot be told.
void GetDisplayMode(int& bitsPerPixel, int& width, int& height);
