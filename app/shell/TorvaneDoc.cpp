/*
 * Carries out the commands of the menus and toolbar: it acts on the active camera view, opens tool
 * windows and passes machine work to the station core, whose news it sends on as its own signals.
 * A command id goes through the view, window and inspection handlers in turn until one claims it.
 * The open flags tie the rest together: opening a window sets its flag, the window's destruction
 * clears it, and both the enabling rules and the PLC's product lock read it. The views and the
 * dialog parent are set from outside, and the active view can vanish at any time, so handlers test
 * it before use.
 */
#include "TorvaneDoc.h"

#include "AboutDlg.h"
#include "CCDViews.h"
#include "CameraMenu.h"
#include "CameraSettingsDlg.h"
#include "CommandIds.h"
#include "DisplayCtrl.h"
#include "FlipDlg.h"
#include "Globals.h"
#include "HistoryWnd.h"
#include "ItemMeasurer.h"
#include "LoginDlg.h"
#include "OperatorMessage.h"
#include "PlcStation.h"
#include "PortDlg.h"
#include "ResultsDb.h"
#include "SetupFile.h"
#include "StationInspection.h"
#include "StationTeachViews.h"
#include "StatusStrip.h"
#include "TargetPicture.h"
#include "TargetWnd.h"
#include "ToolWindowPlace.h"
#include "ValueForms.h"
#include "WindowMessages.h"
#include "imaging/Imaging.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>

#include <QMessageBox>
#include <cstdio>

// The core is made in the initializer list because ForwardCore() takes its address at once.
CTorvaneDoc::CTorvaneDoc() : m_pCore(std::make_unique<CStationCore>()) {
    ForwardCore();
    connect(&m_layout, &CLayoutState::LayoutChanged, this, &CTorvaneDoc::LayoutChanged);
}

// Mostly signal to signal, so a window subscribes to the document and needs no connection to the
// core. Call it once only: Qt would accept a second set of connections and each signal would then
// go out twice.
void CTorvaneDoc::ForwardCore() {
    CStationCore* core = m_pCore.get();
    connect(core, &CStationCore::PartInspected, this, &CTorvaneDoc::PartInspected);
    connect(core, &CStationCore::PartFiguresChanged, this, &CTorvaneDoc::PartFiguresChanged);
    connect(core, &CStationCore::PartFiguresAged, this, &CTorvaneDoc::PartFiguresAged);
    connect(core, &CStationCore::TeachSaved, this, &CTorvaneDoc::TeachSaved);
    connect(core, &CStationCore::StatisticsReset, this, &CTorvaneDoc::StatisticsResetRequested);
    connect(core, &CStationCore::PartLogStateChanged, this, &CTorvaneDoc::PartLogStateChanged);
    connect(core, &CStationCore::PartLogStatusChanged, this, &CTorvaneDoc::PartLogStatusChanged);
    connect(core, &CStationCore::InspectingChanged, this, &CTorvaneDoc::CommandStateChanged);
    // The history pointer is read when the signal arrives, so this one connection serves every
    // history window opened later and does nothing while none is open.
    connect(core, &CStationCore::TeachSaveRecorded, this, [this] {
        if (m_pHistory)
            m_pHistory->Reload();
    });
    // An empty name means that nobody is logged in; an open history window then loses its editing
    // right at once.
    connect(&core->Session(), &COperatorSession::Changed, this, [this](const QString& name) {
        if (m_pHistory)
            m_pHistory->SetEditAllowed(!name.isEmpty());
        // Nearly every rule in IsCommandEnabled() starts from the login, so a changed operator
        // counts as a changed command state.
        emit CommandStateChanged();
    });
}

// A second request brings the existing window forward instead of making another, because the
// enabling rules do not restrict ID_HISTORY.
void CTorvaneDoc::OpenHistory() {
    if (m_pHistory) {
        m_pHistory->raise();
        m_pHistory->activateWindow();
        return;
    }
    auto* window =
        new CHistoryWnd(CResultsDb::DefaultPath(), Settings().m_strName, m_pDialogParent);
    // The session's Changed signal tells only of later logins, so the new window gets the present
    // state here.
    window->SetEditAllowed(Session().IsLoggedIn());
    // A QPointer: it turns null by itself when the closed window is deleted, and the next request
    // then builds a new one.
    m_pHistory = window;
    OpenToolWindow(&CTorvaneDoc::m_bHistoryOpen, window);
}

CTorvaneDoc::~CTorvaneDoc() {
    WriteDisplayMode();
}

// When the core returns false, the operator gets a warning that names the setup file, and no
// change is announced from here.
void CTorvaneDoc::SetInspectionOn(bool on) {
    // Remembered in the form the start reads ("1" on); the other [Inspect] keys stay.
    if (!m_pCore->SetInspectionOn(on)) {
        QMessageBox::warning(m_pDialogParent, QString(),
                             (on ? tr("Inspection stays off: %1 could not be written.")
                                 : tr("Inspection stays on: %1 could not be written."))
                                 .arg(QString::fromStdString(SetupFilePath())));
        return;
    }
    emit CommandStateChanged();
}

// Ids without a rule count as enabled, unknown ones included. The open flags in the rules are what
// keeps a tool window from being opened twice.
bool CTorvaneDoc::IsCommandEnabled(int id) const {
    const bool loggedIn = m_pCore->Session().IsLoggedIn();
    switch (id) {
    case ID_LOGIN:
        return !loggedIn;
    case ID_LOGOUT:
        return loggedIn;
    case ID_USER_MGMT:
        return loggedIn && !m_bUserMgmtOpen;
    case ID_PRODUCT_MGMT:
        return loggedIn && !m_bProductMgmtOpen;
    case ID_PORT_SETUP:
        return loggedIn && !m_bPortDlgOpen;
    case ID_CAMERA_SETUP:
        return loggedIn && !m_bCameraDlgOpen;
    case ID_TEACH:
        return loggedIn && !m_bTeachOpen;
    case ID_RESET_STATISTICS:
    // Inspection() returns a pointer, null while inspection is off, so it serves as the second
    // condition here.
    case ID_INSPECT_NOW:
        return loggedIn && Inspection();
    case ID_INSPECTION_ON_OFF:
        return loggedIn;
    default:
        return true;
    }
}

// Held in a QPointer, so a destroyed view reads as null, not as a dangling address.
void CTorvaneDoc::SetActiveView(CCameraView* view) {
    m_pActiveView = view;
}

CCameraView* CTorvaneDoc::ActiveView() const {
    return m_pActiveView;
}

// Stops at the first handler that returns true: ID_TEACH is refused by the view handler, claimed
// by the window handler and never reaches the third. True means the id is known, not that
// something was done; a disabled command returns true as well.
bool CTorvaneDoc::OnCommand(int id) {
    return OnViewCommand(id) || OnWindowCommand(id) || OnInspectionCommand(id);
}

// Without an active view the video, zoom and mark commands do nothing, yet still count as handled.
// The layout commands need no view.
bool CTorvaneDoc::OnViewCommand(int id) {
    CCameraView* view = m_pActiveView;
    switch (id) {
    case ID_LAYOUT_LEFT_RIGHT:
        ApplyLayout(DisplayMode::LeftRight);
        return true;
    case ID_LAYOUT_ONLY_LEFT:
        ApplyLayout(DisplayMode::OnlyLeft);
        return true;
    case ID_LAYOUT_ONLY_RIGHT:
        ApplyLayout(DisplayMode::OnlyRight);
        return true;
    case ID_LAYOUT_UP_DOWN:
        ApplyLayout(DisplayMode::UpDown);
        return true;
    case ID_LAYOUT_RESULTS:
        ApplyLayout(DisplayMode::ResultsView);
        return true;
    case ID_START_VIDEO:
    case ID_STOP_VIDEO:
        // The comparison makes the argument: ID_START_VIDEO gives true, ID_STOP_VIDEO false. Zoom
        // and target commands share their cases in the same way.
        if (view)
            view->SetLive(id == ID_START_VIDEO);
        return true;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        if (view)
            view->StepMagnify(id == ID_ZOOM_IN);
        return true;
    case ID_FIT_TO_PANE:
        if (view)
            view->FitToPane();
        return true;
    case ID_ORIGINAL_SIZE:
        if (view)
            view->ZoomFrom(0);
        return true;
    case ID_CLEAR_MARK:
        // An overlay id of 0 means there is no overlay to clear.
        if (view && view->Imlux().m_lOverlay)
            img::Clear(static_cast<img::Id>(view->Imlux().m_lOverlay), view->Imlux().m_lKeyColor);
        return true;
    case ID_HIDE_TARGET:
    case ID_SHOW_TARGET:
        ShowTarget(id == ID_SHOW_TARGET);
        return true;
    default:
        return false;
    }
}

// Commands with an enabling rule test it again here, since an id can arrive from a caller that did
// not look at the rule.
bool CTorvaneDoc::OnWindowCommand(int id) {
    switch (id) {
    case ID_FILE_OPEN:
    case ID_OPEN_FILE:
        OnFileOpen();
        return true;
    case ID_FLIP_SET:
        OnFlipSet();
        return true;
    case ID_APP_ABOUT:
        OnAbout();
        return true;
    case ID_EXIT:
        OnExit();
        return true;
    case ID_SWITCH_CHINESE:
        OnSwitchChinese();
        return true;
    case ID_FILE_SAVE:    // the document stores nothing
    case ID_USER_MGMT:    // no action
    case ID_PRODUCT_MGMT: // no action
    case ID_RUN_MEASURE:  // no action
        return true;
    case ID_PORT_SETUP:
        // The test comes before the dialog is built: OpenToolWindow() takes whatever window it
        // gets and does not check the flag itself.
        if (IsCommandEnabled(id))
            OpenToolWindow(&CTorvaneDoc::m_bPortDlgOpen,
                           new CPortDlg(&m_pCore->OutputCard(), m_pDialogParent));
        return true;
    case ID_CAMERA_SETUP:
        if (IsCommandEnabled(id))
            OpenToolWindow(&CTorvaneDoc::m_bCameraDlgOpen,
                           new CCameraSettingsDlg(&Settings(), m_pDialogParent),
                           EToolPlace::kBesideActiveView);
        return true;
    case ID_LOGIN:
        if (IsCommandEnabled(id))
            OnLogin();
        return true;
    case ID_LOGOUT:
        // The question is asked only when someone is logged in, as && stops at the first false.
        if (IsCommandEnabled(id) && AskLogout(m_pDialogParent))
            Session().LogOut(); // open tool windows stay open
        return true;
    case ID_HISTORY: // looking needs no login
        OpenHistory();
        return true;
    case ID_TEACH:
        if (IsCommandEnabled(id))
            OpenToolWindow(&CTorvaneDoc::m_bTeachOpen,
                           NewTeachSheet(&Settings(), m_views, m_pDialogParent,
                                         m_pCore->NewTeachMeasurer()),
                           EToolPlace::kBesideCcd1);
        return true;
    default:
        return false;
    }
}

bool CTorvaneDoc::OnInspectionCommand(int id) {
    switch (id) {
    case ID_RESET_STATISTICS:
        if (IsCommandEnabled(id))
            m_pCore->ResetStatistics(); // comes back as StatisticsReset, as the PLC's does
        return true;
    case ID_INSPECT_NOW:
        if (IsCommandEnabled(id))
            m_pCore->InspectNow();
        return true;
    case ID_INSPECTION_ON_OFF:
        // Toggles from what is running now: with a live inspection the pointer is not null, so
        // SetInspectionOn(false) is called.
        if (IsCommandEnabled(id))
            SetInspectionOn(!Inspection());
        return true;
    default:
        return false;
    }
}

// The last operator's name is handed to the dialog. A cancelled dialog changes neither the stored
// name nor the session.
void CTorvaneDoc::OnLogin() {
    CLoginDlg dialog(m_users, QString::fromStdString(ReadSetting(setup::kLastOperator)),
                     m_pDialogParent);
    if (dialog.exec() == QDialog::Accepted) {
        WriteSetting(setup::kLastOperator, dialog.m_pName->text().toStdString());
        Session().LogIn(dialog.m_pName->text());
    }
}

void CTorvaneDoc::ShowCameraMenu(QPoint globalPos, QWidget* owner) {
    QMenu menu(owner);
    BuildCameraMenu(&menu);
    menu.exec(globalPos);
}

// A target without a picture child gets the camera entries alone; QMenu does not show a separator
// that comes first.
void CTorvaneDoc::ShowTargetMenu(QPoint globalPos, CTargetWnd* target) {
    if (!target)
        return;
    QMenu menu(target);
    if (auto* picture = target->findChild<CTargetPicture*>())
        picture->BuildMenu(&menu);
    menu.addSeparator();
    // The camera menu acts on the view the target covers.
    SetActiveView(target->View());
    BuildCameraMenu(&menu);
    menu.exec(globalPos);
}

// The leading :: picks the free function. Without it the name would find this one-argument member
// and the call would not compile.
void CTorvaneDoc::BuildCameraMenu(QMenu* menu) {
    ::BuildCameraMenu(menu, this);
}

// Only the first two views have a target; with any other active view, or none, nothing happens.
void CTorvaneDoc::ShowTarget(bool show) {
    CCameraView* view = m_pActiveView;
    CTargetWnd* target = nullptr;
    // Testing `view` first matters: if both the active view and pView1 were null, they would
    // compare equal and target 1 would be chosen.
    if (view && view == static_cast<CCameraView*>(m_views.pView1))
        target = m_targets.Target(1);
    else if (view && view == static_cast<CCameraView*>(m_views.pView2))
        target = m_targets.Target(2);
    // Without a picture there is nothing to show, and an empty layer would take the clicks.
    if (target)
        target->setVisible(show && !target->Picture().isNull());
}

// The targets go first, so none is left over a view that the new layout moves or hides.
void CTorvaneDoc::ApplyLayout(DisplayMode mode) {
    m_targets.HideAll();
    m_layout.Apply(mode);
}

namespace {

// The part of a camera view's picture that can be seen, in global coordinates; empty for a
// view that is missing or hidden.
QRect VisiblePicture(const CCameraView* view) {
    if (!view || !view->isVisible())
        return QRect();
    const QWidget* port = view->viewport();
    const QWidget* control = view->DisplayControl();
    const QRect shown(port->mapToGlobal(QPoint(0, 0)), port->size());
    // The picture control can be larger or smaller than the viewport. With a viewport of 640x480
    // at (100,50), a control of 320x240 at the same corner gives 320x240, and one of 1280x960
    // gives the whole viewport.
    return shown.intersected(QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
}

} // namespace

QPoint CTorvaneDoc::BesideView(const CCameraView* edited, const QSize& window) const {
    // CCD1 may be hidden too; its picture is then an empty rectangle, and that is what
    // PlaceToolWindow() receives.
    if (!edited || !edited->isVisible())
        edited = m_views.pView1;
    std::vector<QRect> others;
    for (const CCameraView* view : {static_cast<const CCameraView*>(m_views.pView1),
                                    static_cast<const CCameraView*>(m_views.pView2),
                                    static_cast<const CCameraView*>(m_views.pView3)}) {
        const QRect picture = VisiblePicture(view);
        // The edited picture is passed separately, and hidden views have no picture to keep clear
        // of.
        if (view != edited && !picture.isEmpty())
            others.push_back(picture);
    }
    // The status strip along the bottom stays uncovered.
    const QRect room(0, 0, g_nScreenWidth, g_nScreenHeight - CStatusStrip::kHeight);
    return PlaceToolWindow(window, room, VisiblePicture(edited), others);
}

// The window must be on the heap and its flag still false: from here on it deletes itself on
// closing. The flag is set before the window shows, so its command is already disabled when it
// appears.
void CTorvaneDoc::OpenToolWindow(bool CTorvaneDoc::*flag, QDialog* window, EToolPlace place) {
    SetFlag(flag, true);
    // Closing would otherwise only hide the window; `destroyed` would not come, and the flag would
    // keep its command disabled.
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QObject::destroyed, this, [this, flag] { SetFlag(flag, false); });
    // Placed before it is shown: the window manager then puts the frame (title bar included)
    // where move() says. Moved after its first map, before the manager has told its frame,
    // the window's inside went there and the title bar stood above the top of the screen.
    window->ensurePolished();
    // Gives the unshown window its real size, which the placement below works with.
    window->adjustSize();
    // Placed on the screen itself: the full-screen main window reaches beyond its edges.
    if (g_nScreenWidth > 0 && g_nScreenHeight > 0) {
        // move() places the window manager's frame, where there is one: its size counts.
        const QSize frame = window->frameGeometry().size().expandedTo(window->size());
        // The last branch centres: on a 1920x1080 screen a window of 800x600 goes to (560,240).
        if (place == EToolPlace::kBesideActiveView)
            window->move(BesideView(m_pActiveView, frame));
        else if (place == EToolPlace::kBesideCcd1)
            window->move(BesideView(m_views.pView1, frame));
        else
            window->move((g_nScreenWidth - window->width()) / 2,
                         (g_nScreenHeight - window->height()) / 2);
    }
    window->show();
    window->raise();
    window->activateWindow(); // the keyboard goes to the new window
}

// Setting a flag to the value it has does nothing, so the outputs, the lock and the listeners hear
// of real changes only.
void CTorvaneDoc::SetFlag(bool CTorvaneDoc::*flag, bool value) {
    if (this->*flag == value)
        return;
    // Stored before the calls below, because the product lock and the receivers of the signal read
    // the flags again.
    this->*flag = value;
    if (flag == &CTorvaneDoc::m_bPortDlgOpen)
        m_pCore->SetOutputsSuspended(value); // the operator tests the outputs
    // Worked out from both flags on each change: if the teach sheet closes while the camera
    // settings are open, the product stays locked until they close too.
    if (CPlcStation* plc = m_pCore->Plc()) // the PLC changes no product under a window editing it
        plc->SetProductLocked(m_bTeachOpen || m_bCameraDlgOpen);
    emit CommandStateChanged();
}

void CTorvaneDoc::OnFileOpen() {
    QWidget* parent = m_pDialogParent.data();
    const QString path = QFileDialog::getOpenFileName(
        parent, QString(), QString(), tr("BMP Files(*.bmp);;TIFF Files(*.tiff);;RAW Files(*.raw)"));
    if (path.isEmpty())
        return;
    // Read after the file dialog has closed, so the picture goes to the view that is active then.
    CCameraView* view = m_pActiveView;
    if (!view) {
        QMessageBox::information(parent, QString(), tr("Click a camera picture (CCD1 to CCD3) first."));
        return;
    }
    // An image id of 0 means that the view has no buffer to load into.
    if (view->Imlux().m_lImage)
        img::LoadFile(path.toStdString(), static_cast<img::Id>(view->Imlux().m_lImage));
}

void CTorvaneDoc::OnFlipSet() {
    CCameraView* view = m_pActiveView;
    if (!view || view->m_nViewNo < 1 || view->m_nViewNo > 3)
        return;
    // Views count from 1, the settings arrays from 0: view 3 uses index 2. The range test above
    // keeps view 4 out of the arrays.
    const int camera = view->m_nViewNo - 1;
    auto* dialog = new CFlipDlg(view->m_nViewNo, Settings().m_bIsVrtFlip[camera],
                                Settings().m_bIsHrnFlip[camera], view);
    connect(dialog, &CFlipDlg::FlipsChosen, this, &CTorvaneDoc::ApplyFlips);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Shown without blocking, so the choice comes back later through FlipsChosen. As a child of
    // the view, the dialog goes when the view does.
    dialog->show();
    // Moved after show(), when its size is settled; subtracting the dialog's own centre puts the
    // two centres together.
    dialog->move(view->mapToGlobal(view->rect().center()) - dialog->rect().center());
}

void CTorvaneDoc::ApplyFlips(bool vertical, bool horizontal) {
    // The flags go to the camera of the view that is active now, which may have changed while
    // the window was open.
    CCameraView* view = m_pActiveView;
    // Tested again because the view that opened the dialog need not be the active one, and there
    // may be none by now.
    if (!view || view->m_nViewNo < 1 || view->m_nViewNo > 3)
        return;
    const int camera = view->m_nViewNo - 1;
    Settings().m_bIsVrtFlip[camera] = vertical;
    Settings().m_bIsHrnFlip[camera] = horizontal;
    Settings().SaveImageOptions();
}

void CTorvaneDoc::OnAbout() {
    CAboutDlg dialog(m_pDialogParent);
    dialog.exec();
}

// The signal comes last: directly connected receivers run inside the emit and may begin closing
// the main window, so the setting and the "Dorvik" windows are dealt with first.
void CTorvaneDoc::OnExit() {
    WriteSetting(setup::kExecLanguage, FormatInteger(BuildLanguageCode()));
    CloseWindowsTitled("Dorvik");
    emit CloseRequested();
}

void CTorvaneDoc::OnSwitchChinese() {
    // The launcher starts the other build: 0 Chinese, 1 English.
    const long otherLanguage = BuildLanguageCode() == 0 ? 1 : 0;
    // The language code travels as the message's last argument: a build with code 0 posts 1. If no
    // window takes the message, the station stays open, since nothing would start the other build
    // after it closed.
    if (!PostToWindowTitled("Dorvik", kWmSwitchLanguage, 0, otherLanguage)) {
        QMessageBox::warning(
            m_pDialogParent, QString(),
            MessageWithDetail(otherLanguage == 0 ? tr("Cannot switch to the Chinese version!")
                                                 : tr("Cannot switch to the English version!"),
                              QStringLiteral("Dorvik"), tr("not running"),
                              tr("start the station through Dorvik to switch the language")));
        return;
    }
    emit CloseRequested();
}
