/*
 * Builds the main window and joins its parts: the tool bar sends commands to the document, while
 * the document, camera views and device links report back through signals that end in the status
 * panes, the strip, the results view and the banner. Create has to run before the other methods,
 * because it makes the widgets they use; InitialUpdate then starts the views. The screen size read
 * while the client is built sets the grid height, the splitters and the full-screen window.
 * Command enabling, edit rights and the strip are refreshed again whenever the event loop goes
 * idle. Closing shuts the core down once and then ends the event loop.
 */
#include "MainFrame.h"

#include "AppUtil.h"
#include "CCDViews.h"
#include "ClockText.h"
#include "CommandIds.h"
#include "DisplayCtrl.h"
#include "Globals.h"
#include "ImageToolBar.h"
#include "LayoutTable.h"
#include "InspectSettings.h"
#include "InspectionFigures.h"
#include "ModbusLinks.h"
#include "PaneLayout.h"
#include "PartLogWriter.h"
#include "PlantLink.h"
#include "PlcStation.h"
#include "Prokill.h"
#include "RstView.h"
#include "ServiceWatchdog.h"
#include "SetupFile.h"
#include "SetupKeys.h"
#include "SimulatedDevices.h"
#include "StationInspection.h"
#include "StatusStrip.h"
#include "ThinSplitterWnd.h"
#include "TorvaneDoc.h"
#include "TorvaneView.h"
#include "VerdictGlance.h"
#include "WindowEndpoint.h"
#include "WindowMessage.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <algorithm>

namespace {

// The tip is only marked for translation here; CreateToolBar looks it up with tr, so the
// translators have to be installed before the frame is built.
struct ToolButton {
    int id;
    const char* tip;
};

// Thirteen entries; id 0 is a separator.
const ToolButton kToolButtons[] = {
    {ID_FILE_OPEN, QT_TRANSLATE_NOOP("CMainFrame", "Open")},
    {ID_FILE_SAVE, QT_TRANSLATE_NOOP("CMainFrame", "Save")},
    {0, nullptr},
    {ID_LOGIN, QT_TRANSLATE_NOOP("CMainFrame", "Log in")},
    {ID_LOGOUT, QT_TRANSLATE_NOOP("CMainFrame", "Log out")},
    {ID_USER_MGMT, QT_TRANSLATE_NOOP("CMainFrame", "User management")},
    {ID_PRODUCT_MGMT, QT_TRANSLATE_NOOP("CMainFrame", "Product management")},
    {ID_PORT_SETUP, QT_TRANSLATE_NOOP("CMainFrame", "Port setup")},
    {ID_CAMERA_SETUP, QT_TRANSLATE_NOOP("CMainFrame", "Camera setup")},
    {ID_TEACH, QT_TRANSLATE_NOOP("CMainFrame", "Teach setup")},
    {ID_RUN_MEASURE, QT_TRANSLATE_NOOP("CMainFrame", "Run measurement")},
    {0, nullptr},
    {ID_APP_ABOUT, QT_TRANSLATE_NOOP("CMainFrame", "About")},
};

// The text is both the first content and a sample: CreateStatusBar takes the pane's least width
// from it, so a longer readout format needs a longer sample.
struct StatusPane {
    int id;
    const char* text;
};

const StatusPane kStatusPanes[] = {
    {ID_PANE_CCD1, "CCD1(0000, 0000) = 000"},
    {ID_PANE_CCD2, "CCD2(0000, 0000) = 000"},
    {ID_PANE_CCD3, "CCD3(0000, 0000) = 000"},
    {ID_PANE_CCD4, "CCD4(0000, 0000) = 000"},
    {CMainFrame::kPaneCameraRates, ""},
    {ID_PANE_CLOCK, QT_TRANSLATE_NOOP("CMainFrame", "Date/Time:2011-06-15 08:30:58  ")},
};

} // namespace

// The values are zeroed before the screen is looked up, so an early return leaves no stale
// numbers. A height of 0 then gives a grid height of 0, not a negative one.
void GetDisplayMode(int& bitsPerPixel, int& width, int& height) {
    bitsPerPixel = width = height = 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    bitsPerPixel = screen->depth();
    width = screen->geometry().width();
    height = screen->geometry().height();
}

// Registers and names the frame but makes no child widgets, so the view pointers stay null until
// Create has run. The document gets this frame as the parent for its dialogs.
CMainFrame::CMainFrame(CTorvaneDoc* doc) : m_pDoc(doc) {
    g_pMainFrame = this;
    setObjectName("MainFrame");
    setWindowTitle(QString("zizudoreV%1").arg("2.00"));
    m_pDoc->SetDialogParent(this);
}

CMainFrame::~CMainFrame() {
    // Tool windows still open tell the document as they go; its state signal must not reach
    // this half-destroyed frame.
    if (m_pDoc)
        disconnect(m_pDoc, nullptr, this, nullptr);
    // Views go first, while the document still exists: they save their settings through it.
    delete m_wndOuterSplitter;
    m_wndOuterSplitter = nullptr;
    // Cleared only while it still names this frame, so a frame made later keeps its own entry.
    if (g_pMainFrame == this)
        g_pMainFrame = nullptr;
}

// The status bar comes before the client, whose views write into its panes. The document's signals
// are connected last, when the widgets their slots use exist; the closing updates then bring in
// the state that was reached before the connections.
bool CMainFrame::Create() {
    if (!CreateToolBar())
        return false;
    CreateStatusBar();
    if (!CreateClient())
        return false;
    connect(m_pDoc, &CTorvaneDoc::CommandStateChanged, this, &CMainFrame::UpdateToolBarEnabling);
    connect(m_pDoc, &CTorvaneDoc::CommandStateChanged, this, &CMainFrame::PushEditAllowed);
    connect(m_pDoc, &CTorvaneDoc::LayoutChanged, this, &CMainFrame::ApplyPaneLayout);
    connect(m_pDoc, &CTorvaneDoc::CloseRequested, this, &QWidget::close);
    // The state goes to three places because the status bar lies beyond the screen edge in full
    // screen. The message is shown without a timeout, so it stands until a status that is not
    // failing clears it.
    connect(m_pDoc, &CTorvaneDoc::PartLogStatusChanged, this, [this](const SPartLogStatus& s) {
        if (m_pResultView)
            m_pResultView->SetPartLogMark(s.IsFailing(), s.nDropped, CPartLogWriter::StatusMark(s));
        if (m_pStrip)
            m_pStrip->SetPartLog(CPartLogWriter::StatusText(s), s.IsFailing());
        if (s.IsFailing())
            statusBar()->showMessage(CPartLogWriter::StatusText(s));
        else
            statusBar()->clearMessage();
    });
    // Rules are evaluated again whenever the event loop has nothing left to do.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            // This runs before each wait of the event loop. Work added here has to be cheap and
            // must not post an event every time, or the loop would wake itself again and again.
            UpdateToolBarEnabling();
            PushEditAllowed();
            UpdateStatusStrip();
        });
    // A device that falls back to simulation shows on the strip at once, without waiting for the
    // next idle moment.
    connect(&CSimulatedDevices::Instance(), &CSimulatedDevices::deviceSimulated, this,
            &CMainFrame::UpdateStatusStrip);
    UpdateToolBarEnabling();
    UpdateStatusStrip();
    return true;
}

// Each button's action carries its command id as data, which UpdateToolBarEnabling reads back
// later. Separators get no data and are passed over there. The order of the table is the order of
// the buttons, and so of the images in the strips.
bool CMainFrame::CreateToolBar() {
    m_pToolBar = new CImageToolBar(this);
    m_pToolBar->setObjectName("ToolBar128");
    for (const ToolButton& button : kToolButtons) {
        if (button.id == 0) {
            m_pToolBar->addSeparator();
            continue;
        }
        const QString tip = tr(button.tip);
        QAction* action = m_pToolBar->addAction(tip);
        action->setData(button.id);
        action->setToolTip(tip.trimmed());
        const int id = button.id;
        // The document is the context object, so the connection ends with it and a late click
        // cannot reach a deleted document.
        connect(action, &QAction::triggered, m_pDoc, [this, id] { m_pDoc->OnCommand(id); });
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    const QString folder = QString::fromStdString(CAppUtil::GetAppFolder());
    // The normal strip serves for the hot state too. The result is not looked at: a strip that
    // cannot be read does not stop the start.
    m_pToolBar->SetButtonImageLists(48, folder + "toolbar_normal.bmp",
                                    folder + "toolbar_normal.bmp", folder + "toolbar_disabled.bmp");
    return true;
}

// Permanent widgets stay visible while showMessage displays a text, so the part log's failure
// message does not cover the readouts. The labels are kept by pane id for SetPaneText and
// PaneText.
void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    for (const StatusPane& pane : kStatusPanes) {
        // The clock's sample text sizes its pane in the build's language; the others are digits.
        auto* label =
            new QLabel(pane.id == ID_PANE_CLOCK ? tr(pane.text) : QString::fromUtf8(pane.text));
        label->setObjectName(QString("Pane%1").arg(pane.id));
        // The width is fixed as a minimum while the sample is in the label, so a shorter readout
        // does not make the neighbouring panes jump.
        label->setMinimumWidth(label->sizeHint().width());
        bar->addPermanentWidget(label);
        m_panes[pane.id] = label;
    }
    for (const char* indicator : {"CAP", "NUM", "SCRL"})
        bar->addPermanentWidget(new QLabel(indicator));
}

// The order matters. The screen size comes first because the results view and the grid height use
// it; the strip comes before the views because their signals are connected to it; and each
// splitter has to exist before something is put into its panes.
bool CMainFrame::CreateClient() {
    int depth = 0;
    GetDisplayMode(depth, g_nScreenWidth, g_nScreenHeight);

    // Hidden until full screen puts it below the grid; the status bar shows the same before.
    m_pStrip = new CStatusStrip(this);
    m_pStrip->hide();
    m_bCamerasSimulated = ReadSetting(setup::kCaptureSource) == "simulated";

    m_wndOuterSplitter = new CThinSplitterWnd(2, 1);
    m_wndOuterSplitter->setObjectName("OuterSplitter");
    CreateMainView();
    CreateResultView();
    CreateCameraGrid();

    // These sizes hold for the ordinary window; EnterFullScreen and the layouts replace them
    // later. On a screen 1920 pixels wide, column 1 of the grid starts with 960.
    m_wndOuterSplitter->SetRowInfo(0, 485, 1);
    m_wndResultSplitter->SetColumnInfo(0, 652, 1);
    m_wndGridSplitter->SetRowInfo(0, GridHeight(), 1);
    m_wndGridSplitter->SetColumnInfo(1, g_nScreenWidth / 2, 1);
    setCentralWidget(m_wndOuterSplitter);
    return true;
}

// The main view takes the lower row of the outer splitter. It is the source of the clock, the
// camera rates and the camera states, which pass from here to the status bar, the strip or both.
void CMainFrame::CreateMainView() {
    m_pMainView = new CTorvaneView(m_pDoc);
    connect(m_pMainView, &CTorvaneView::CameraRatesChanged, this,
            [this](const QString& text) { SetPaneText(kPaneCameraRates, text); });
    // One signal feeds two displays: the pane takes the whole text, the strip what ClockDigits
    // makes of it.
    connect(m_pMainView, &CTorvaneView::ClockChanged, this, [this](const QString& text) {
        SetPaneText(ID_PANE_CLOCK, text);
        m_pStrip->SetClock(ClockDigits(text));
    });
    connect(m_pMainView, &CTorvaneView::CameraStatesChanged, m_pStrip, &CStatusStrip::SetCameras);
    connect(&m_pDoc->Core(), &CStationCore::TriggerLineChanged, m_pStrip,
            &CStatusStrip::SetTriggerLine);
    connect(m_pMainView, &CTorvaneView::FullScreenRequested, this, &CMainFrame::EnterFullScreen);
    connect(m_pMainView, &CTorvaneView::CloseRequested, this, &QWidget::close);
    m_wndOuterSplitter->SetPane(1, 0, m_pMainView);
}

// The upper row of the outer splitter holds a second splitter, not a view: the results go to its
// column 1, and column 0 waits for the camera grid. CreateCameraGrid therefore has to run after
// this.
void CMainFrame::CreateResultView() {
    m_wndResultSplitter = new CThinSplitterWnd(1, 2);
    m_wndResultSplitter->setObjectName("ResultSplitter");
    m_wndOuterSplitter->SetPane(0, 0, m_wndResultSplitter);
    m_pResultView = new CRstView(m_pDoc->Settings(), g_nScreenWidth);
    m_pResultView->setObjectName("RstView");
    // Inspection: the results view fills from the inspected parts.
    connect(m_pDoc, &CTorvaneDoc::PartInspected, m_pResultView, &CRstView::ShowPart);
    connect(m_pDoc, &CTorvaneDoc::TeachSaved, m_pResultView, &CRstView::RebuildRows);
    connect(m_pDoc, &CTorvaneDoc::StatisticsResetRequested, m_pResultView,
            &CRstView::ResetStatistics);
    m_wndResultSplitter->SetPane(0, 1, m_pResultView);
    // ... and the live views draw what it measured, until the next part or inspection stops.
    connect(m_pDoc, &CTorvaneDoc::PartFiguresChanged, this, [this](const SPartFigures& figures) {
        ShowInspectionFigures(m_pDoc->Views(), figures, m_pDoc->Layout());
    });
    connect(m_pDoc, &CTorvaneDoc::PartFiguresAged, this,
            [this] { AgeInspectionFigures(m_pDoc->Views()); });
    // This connection is made before Create connects ApplyPaneLayout. Qt calls slots in the order
    // of connection, so the old figures are gone from the pictures before the panes change size.
    connect(m_pDoc, &CTorvaneDoc::LayoutChanged, this,
            [this] { ClearInspectionFigures(m_pDoc->Views()); });
    ConnectGlance(m_pResultView->Glance());
}

// Row 0 of the grid holds views 5, 1 and 2, row 1 holds 6, 3 and 4, so the pane position does not
// follow from the view's number. SetGridLayout works on rows and columns alone; moving a view here
// changes what each layout shows.
void CMainFrame::CreateCameraGrid() {
    m_wndGridSplitter = new CThinSplitterWnd(2, 3);
    m_wndGridSplitter->setObjectName("GridSplitter");
    m_wndResultSplitter->SetPane(0, 0, m_wndGridSplitter);
    const CProductSettings& settings = m_pDoc->Settings();
    m_pView5 = new CCDView5(settings);
    m_pView1 = new CCDView1(settings, m_pDoc->Targets());
    m_pView2 = new CCDView2(settings);
    m_pView6 = new CCDView6;
    m_pView3 = new CCDView3(settings);
    m_pView4 = new CCDView4(settings);
    m_wndGridSplitter->SetPane(0, 0, m_pView5);
    m_wndGridSplitter->SetPane(0, 1, m_pView1);
    m_wndGridSplitter->SetPane(0, 2, m_pView2);
    m_wndGridSplitter->SetPane(1, 0, m_pView6);
    m_wndGridSplitter->SetPane(1, 1, m_pView3);
    m_wndGridSplitter->SetPane(1, 2, m_pView4);
    // The document gets the four views in the order of their numbers, not in that of the panes.
    // The inspection figures are drawn through this set.
    m_pDoc->SetViews({m_pView1, m_pView2, m_pView3, m_pView4});
    for (CCameraView* view : std::initializer_list<CCameraView*>{m_pView1, m_pView2, m_pView3})
        ForwardDoubleClickToCCDView1(view);
    // The target lock follows the carrier line's trigger; a lock, the operator's too, goes to
    // the core.
    connect(&m_pDoc->Core(), &CStationCore::TargetsLockTriggered, m_pView1, &CCDView1::ShowTargets);
    // The PLC's lock and clear coils: only a change (a second lock would take new pictures).
    connect(&m_pDoc->Core(), &CStationCore::TargetsRequested, m_pView1, [this](bool lock) {
        if (m_pDoc->Targets().m_bTargetsShown != lock)
            m_pView1->ShowTargets(lock);
    });
    // The way back of a lock: whichever side asked for it, view 1 reports the outcome and the
    // document passes it on.
    connect(m_pView1, &CCDView1::TargetsLocked, m_pDoc, &CTorvaneDoc::OnTargetsLocked);
    for (CCameraView* view :
         std::initializer_list<CCameraView*>{m_pView1, m_pView2, m_pView3, m_pView4})
        ConnectCameraView(view);
    connect(&m_pDoc->Plant(), &CPlantLink::LinkChanged, m_pStrip, &CStatusStrip::SetPlantLink);
    connect(&m_pDoc->Plant(), &CPlantLink::Notice, m_pStrip, &CStatusStrip::SetPlantLinkNotice);
    // The signals tell only of later changes, so the present state is put in by hand once.
    m_pStrip->SetPlantLink(m_pDoc->Plant().LinkText());
    if (ReadSettingInteger(setup::kVerdictGlance) != 0) {
        // As a child of the grid splitter the glance floats over the panes without taking one, and
        // is deleted with the splitter.
        m_pCornerGlance = new CVerdictGlance(m_wndGridSplitter);
        // Below the pictures at 1:1, above the views' scroll bars.
        m_pCornerGlance->FollowCorner(QSize(340, 128), 14);
        connect(m_pDoc, &CTorvaneDoc::PartInspected, m_pCornerGlance, &CVerdictGlance::ShowPart);
        ConnectGlance(m_pCornerGlance);
    }
    // Column 0 starts at no width (its panes were created 0 x 0); the rest as built.
    m_wndGridSplitter->SetColumnInfo(0, 0, 0);
}

// Called once for each of the views 1 to 4; a second call for the same view would double its
// connections, and each readout would then be handled twice.
void CMainFrame::ConnectCameraView(CCameraView* view) {
    connect(view, &CCameraView::ReadoutChanged, this, &CMainFrame::SetPaneText);
    // The pane id is dropped: the strip has one place for a readout, so it shows the latest one
    // from whichever view sent it.
    connect(view, &CCameraView::ReadoutChanged, m_pStrip,
            [this](int, const QString& text) { m_pStrip->SetReadout(text); });
    // Direct: the view is the active one before its menu opens.
    connect(view, &CCameraView::Activated, m_pDoc, &CTorvaneDoc::SetActiveView,
            Qt::DirectConnection);
    connect(view, &CCameraView::MenuRequested, m_pDoc,
            [this, view](QPoint globalPos) { m_pDoc->ShowCameraMenu(globalPos, view); });
    // A picture that moves or changes size may come to lie under the banner, so the banner's place
    // is worked out again.
    connect(view, &CCameraView::DisplayPlaced, this, &CMainFrame::PlaceBanner);
}

// Serves the glance in the results view and the one in the grid's corner. The glance is the
// context object, so its connections end with it.
void CMainFrame::ConnectGlance(CVerdictGlance* glance) {
    // Old once the part has gone, empty once inspection stops.
    connect(m_pDoc, &CTorvaneDoc::PartFiguresAged, glance, &CVerdictGlance::MarkAged);
    // Only the end of the figures matters here; the contents of a new part reach a glance through
    // ShowPart.
    connect(m_pDoc, &CTorvaneDoc::PartFiguresChanged, glance, [glance](const SPartFigures& f) {
        if (!f.bShown)
            glance->Clear();
    });
}

// Runs on each change of the command state and at idle, so a log-out takes the right to edit away
// without the views having to ask for it.
void CMainFrame::PushEditAllowed() {
    for (CCameraView* view : std::initializer_list<CCameraView*>{m_pView2, m_pView3}) {
        if (view)
            view->SetEditAllowed(m_pDoc->Session().IsLoggedIn());
    }
}

// The splitters go first because the later steps depend on the new pane sizes, and the banner goes
// last because it looks at where pictures and grids ended up. In the results layout on a screen
// 1920 wide, the cameras take 2 * 1920 / 3 = 1280 and the results view is fitted to the other 640.
// Other layouts pass an invalid QSize, which stands for no pane to fit.
void CMainFrame::ApplyPaneLayout(DisplayMode mode) {
    SetGridLayout(mode, g_nScreenWidth, GridHeight(), *m_wndOuterSplitter, *m_wndResultSplitter,
                  *m_wndGridSplitter);
    m_pResultView->FitToPane(
        mode == DisplayMode::ResultsView
            ? QSize(g_nScreenWidth - ResultsViewCamerasWidth(g_nScreenWidth), GridHeight())
            : QSize());
    // The results view has a glance of its own, so the one in the corner is hidden while that
    // layout shows.
    if (m_pCornerGlance)
        m_pCornerGlance->setVisible(mode != DisplayMode::ResultsView);
    ZoomForLayout(mode);
    PlaceBanner();
}

// Collects what the banner must not cover, in global coordinates, and leaves the choice of the
// corner to the main view. The area handed over starts at 0, 0 because full screen puts the grid's
// top left corner there.
void CMainFrame::PlaceBanner() {
    if (!m_pMainView)
        return;
    std::vector<QRect> avoid;
    for (CCameraView* view : std::initializer_list<CCameraView*>{m_pView1, m_pView2, m_pView3}) {
        if (!view || !view->isVisible())
            continue;
        const QWidget* port = view->viewport();
        // Only the part of the picture inside the viewport counts. A 640 x 480 picture scrolled to
        // x = -100 in a 500 x 400 viewport gives a rectangle at 0, 0 of 500 x 400; one scrolled
        // out entirely is empty and is left out.
        const QRect picture = view->DisplayControl()->geometry() & port->rect();
        if (!picture.isEmpty())
            avoid.emplace_back(port->mapToGlobal(picture.topLeft()), picture.size());
    }
    if (m_pResultView) {
        for (const QWidget* grid : {static_cast<QWidget*>(m_pResultView->StatGrid()),
                                    static_cast<QWidget*>(m_pResultView->ResultGrid()),
                                    static_cast<QWidget*>(m_pResultView->Glance()),
                                    static_cast<QWidget*>(m_pCornerGlance)}) {
            // The corner glance may be null when the setting is off; hidden widgets are skipped as
            // they cover nothing.
            if (grid && grid->isVisible())
                avoid.emplace_back(grid->mapToGlobal(QPoint(0, 0)), grid->size());
        }
    }
    m_pMainView->PlaceBanner(QRect(0, 0, g_nScreenWidth, GridHeight()), avoid);
}

// All four views learn the layout, but only views 1 to 3 can get a new zoom. The leading null in
// the array lets the table's view number serve as the index; a number outside 1 to 3 is skipped.
void CMainFrame::ZoomForLayout(DisplayMode mode) {
    for (CCameraView* view :
         std::initializer_list<CCameraView*>{m_pView1, m_pView2, m_pView3, m_pView4})
        view->SetLayout(mode);
    // The layout table's shown views and their start; views before their initial update are
    // left alone, a view that fits its pane fits the new one.
    CCameraView* const views[] = {nullptr, m_pView1, m_pView2, m_pView3};
    for (const SLayoutZoom& zoom : LayoutRow(mode).zooms) {
        CCameraView* view = zoom.nView >= 1 && zoom.nView <= 3 ? views[zoom.nView] : nullptr;
        if (view && view->HasInitialUpdate())
            view->LayoutZoomFrom(zoom.bResultsStart ? ResultsViewZoomStart(g_nScreenWidth)
                                                    : zoom.nStart);
    }
}

// The main view goes last because its start-up may close the window. The closing flag is read
// after that call, so a close during the start makes the result false even when the call itself
// succeeded.
bool CMainFrame::InitialUpdate() {
    m_pResultView->OnInitialUpdate();
    m_pView5->OnInitialUpdate();
    for (CCameraView* view :
         std::initializer_list<CCameraView*>{m_pView1, m_pView2, m_pView3, m_pView4})
        view->OnInitialUpdate();
    return m_pMainView->OnInitialUpdate() && !m_bClosing;
}

// An id without a pane is ignored. The repaint draws the label at once, so the text also changes
// while a long task keeps the event loop from running.
void CMainFrame::SetPaneText(int paneId, const QString& text) {
    auto it = m_panes.find(paneId);
    if (it == m_panes.end())
        return;
    it->second->setText(text);
    it->second->repaint();
}

QString CMainFrame::PaneText(int paneId) const {
    auto it = m_panes.find(paneId);
    return it == m_panes.end() ? QString() : it->second->text();
}

// The window is made larger than the screen by the size of its bars and moved up and left by the
// client's offset. With the client at 0, 60 and bars of 90 pixels in all, a 1920 x 1080 screen
// gives a window at 0, -60 of 1920 x 1170, whose client covers the screen exactly.
void CMainFrame::EnterFullScreen() {
    // Without a frame of its own the window's client area is its window rectangle, so the
    // camera grid can be laid exactly over the screen with the bars beyond its edges.
    setWindowFlag(Qt::FramelessWindowHint, true);
    // Pending layout changes are carried out now; otherwise the offset and bar sizes read next
    // could be out of date.
    if (layout())
        layout()->activate();
    QWidget* client = centralWidget();
    const QPoint offset = client->geometry().topLeft();
    const QSize bars = size() - client->size();
    const int cx = g_nScreenWidth, cy = g_nScreenHeight;
    m_rcFullScreen = QRect(-offset.x(), -offset.y(), cx + bars.width(), cy + bars.height());
    m_bFullScreen = true;

    // The client is as high as the screen, so giving row 0 the grid height leaves about the
    // strip's height for the main view below it.
    m_wndOuterSplitter->SetRowInfo(0, GridHeight(), GridHeight());
    m_wndResultSplitter->SetColumnInfo(0, g_nScreenWidth, g_nScreenWidth);
    setGeometry(m_rcFullScreen);
    // The fixed size keeps the window from being resized, which would move the grid off the
    // screen's edges.
    setFixedSize(m_rcFullScreen.size());
    // Qt hides a window when its flags change, so it has to be shown again.
    show();
    // From the outside in: each inner splitter gets its size from the one around it.
    m_wndOuterSplitter->RecalcLayout();
    m_wndResultSplitter->RecalcLayout();
    m_wndGridSplitter->RecalcLayout();
    // The strip lies over the screen's bottom rows, below the grid (over the main view).
    m_pStrip->setGeometry(offset.x(), offset.y() + GridHeight(), cx, CStatusStrip::kHeight);
    m_pStrip->show();
    // The strip was made before the splitter became the central widget and would lie beneath it.
    m_pStrip->raise();
}

// The lower limit of 0 holds for a screen that could not be told or is lower than the strip.
int CMainFrame::GridHeight() const {
    return std::max(0, g_nScreenHeight - CStatusStrip::kHeight);
}

namespace {
// One pane for every module: lost when any is, connecting while any has not answered yet.
EIoLinkPane IoLinkPane(const std::vector<SModbusLinkState>& links) {
    if (links.empty())
        return EIoLinkPane::kNone;
    EIoLinkPane pane = EIoLinkPane::kConnected;
    // A lost link ends the search, so it wins wherever it stands; an unanswered one only lowers
    // the result. Connected, unanswered, lost gives kLost; connected, unanswered gives
    // kConnecting.
    for (const SModbusLinkState& link : links) {
        if (link.bKnown && !link.bConnected)
            return EIoLinkPane::kLost;
        if (!link.bKnown)
            pane = EIoLinkPane::kConnecting;
    }
    return pane;
}

// No station and a link switched off look the same on the strip. A state without a case of its own
// ends at the last return as kNone.
EPlcLinkPane PlcLinkPane(const CPlcStation* plc) {
    if (!plc)
        return EPlcLinkPane::kNone;
    switch (plc->LinkState().eState) {
    case SPlcLinkState::EState::kOff:
        return EPlcLinkPane::kNone;
    case SPlcLinkState::EState::kFailed:
        return EPlcLinkPane::kFailed;
    case SPlcLinkState::EState::kListening:
        return EPlcLinkPane::kListening;
    case SPlcLinkState::EState::kConnected:
        return EPlcLinkPane::kConnected;
    case SPlcLinkState::EState::kLost:
        return EPlcLinkPane::kLost;
    }
    return EPlcLinkPane::kNone;
}

// Gives the earliest loss among the links now down, so the strip counts from the start of the
// trouble: losses at 5000 and 3000 give 3000. The 0 means that none is lost, which is why it is
// tested before the comparison.
qint64 IoLinkLostSinceMs(const std::vector<SModbusLinkState>& links) {
    qint64 since = 0;
    for (const SModbusLinkState& link : links)
        if (link.bKnown && !link.bConnected && (since == 0 || link.nSinceMs < since))
            since = link.nSinceMs;
    return since;
}
} // namespace

// Collects the state anew each time and remembers nothing of the last run, so it can be called at
// any moment once the strip exists. A null inspection means that none is running, and its trigger
// text is then empty.
void CMainFrame::UpdateStatusStrip() {
    if (!m_pStrip)
        return;
    m_pStrip->SetOperator(m_pDoc->Session().Name());
    m_pStrip->SetTargetsLocked(m_pDoc->Targets().m_bTargetsShown);
    const CStationInspection* inspection = m_pDoc->Inspection();
    m_pStrip->SetInspection(
        inspection != nullptr,
        inspection ? QString::fromStdString(InspectTriggerText(inspection->Settings().trigger))
                   : QString());
    // One local list feeds both the state and the time, so the two describe the same moment.
    const std::vector<SModbusLinkState> links = CModbusLinks::Instance().States();
    m_pStrip->SetIoLink(IoLinkPane(links), IoLinkLostSinceMs(links));
    const CPlcStation* plc = m_pDoc->Plc();
    m_pStrip->SetPlcLink(PlcLinkPane(plc), plc ? plc->LinkState().nSinceMs : 0);
    QStringList simulated;
    if (m_bCamerasSimulated)
        simulated << tr("cameras");
    for (const SSimulatedDevice& device : CSimulatedDevices::Instance().Devices())
        simulated << (device.eDevice == EMachineDevice::OutputCard ? tr("output card")
                                                                   : tr("parallel port"));
    // Simulated cameras and output card give "Simulated: cameras, output card", along with a short
    // form. An empty text takes the notice away when nothing is simulated.
    if (simulated.isEmpty())
        m_pStrip->SetSimulated(QString());
    else
        m_pStrip->SetSimulated(tr("Simulated: %1").arg(simulated.join(", ")), tr("SIMULATED"));
}

// Makes a new endpoint on each call, so it is meant to be called once. The frame owns the endpoint
// even when listening fails, and messages other than close are ignored.
bool CMainFrame::ListenOnTitle(const QString& title) {
    m_pEndpoint = new CWindowEndpoint(this);
    connect(m_pEndpoint, &CWindowEndpoint::messageReceived, this,
            [this](unsigned message, long, long) {
                if (message == kWmClose)
                    close();
            });
    return m_pEndpoint->Listen(title.toStdString());
}

void CMainFrame::UpdateToolBarEnabling() {
    for (QAction* action : m_pToolBar->actions()) {
        if (action->data().isValid())
            action->setEnabled(m_pDoc->IsCommandEnabled(action->data().toInt()));
    }
}

// A close is never refused. The flag lets the shutdown run once even if several close requests
// arrive, from the document, the main view, the endpoint or the user, and it is set first so that
// a request during the shutdown finds it.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (!m_bClosing) {
        m_bClosing = true;
        if (m_pMainView)
            m_pMainView->SetClosing();
        // No part after the outputs are switched off; the capture service ends.
        m_pDoc->Core().Shutdown();
        if (m_pEndpoint)
            m_pEndpoint->Close();
    }
    event->accept();
    // Queued, so the present handlers return before the loop ends. A direct quit has no effect
    // while no event loop runs; a queued one waits for it.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
