#include "TorvaneDoc.h"

#include "AboutDlg.h"
#include "CCDViews.h"
#include "CameraMenu.h"
#include "CameraSettingsDlg.h"
#include "CaptureStatus.h"
#include "CommandIds.h"
#include "FlipDlg.h"
#include "FrameSection.h"
#include "Globals.h"
#include "LoginDlg.h"
#include "MainFrame.h"
#include "PortDlg.h"
#include "SetupFile.h"
#include "StationTeachViews.h"
#include "TargetWnd.h"
#include "ThinSplitterWnd.h"
#include "ValueForms.h"
#include "WindowMessages.h"
#include "imaging/Imaging.h"

#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

CTorvaneDoc::CTorvaneDoc() {
    g_pDoc = this;
    m_productSettings.LoadAll();
}

CTorvaneDoc::~CTorvaneDoc() {
    WriteDisplayMode();
    UnmapFrameSection();
    // The station is the sections' last holder: it ended the capture service when it closed.
    if (m_bRemoveFrameSection) {
        UnlinkFrameSection();
        UnlinkCaptureStatus();
    }
    if (g_pDoc == this)
        g_pDoc = nullptr;
}

bool CTorvaneDoc::IsCommandEnabled(int id) const {
    switch (id) {
    case ID_LOGIN:
        return !m_bLoggedIn;
    case ID_LOGOUT:
        return m_bLoggedIn;
    case ID_USER_MGMT:
        return m_bLoggedIn && !m_bUserMgmtOpen;
    case ID_PRODUCT_MGMT:
        return m_bLoggedIn && !m_bProductMgmtOpen;
    case ID_PORT_SETUP:
        return m_bLoggedIn && !m_bPortDlgOpen;
    case ID_CAMERA_SETUP:
        return m_bLoggedIn && !m_bCameraDlgOpen;
    case ID_TEACH:
        return m_bLoggedIn && !m_bTeachOpen;
    default:
        return true;
    }
}

void CTorvaneDoc::SetActiveView(CCameraView* view) {
    m_pActiveView = view;
}

CCameraView* CTorvaneDoc::ActiveView() const {
    return m_pActiveView;
}

bool CTorvaneDoc::OnCommand(int id) {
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
    case ID_START_VIDEO:
    case ID_STOP_VIDEO:
        if (view)
            view->m_bLive = id == ID_START_VIDEO;
        return true;
    case ID_ZOOM_IN:
    case ID_ZOOM_OUT:
        if (view)
            view->StepMagnify(id == ID_ZOOM_IN);
        return true;
    case ID_ORIGINAL_SIZE:
        if (view) {
            view->m_nMagnify = 0;
            view->StepMagnify(true);
        }
        return true;
    case ID_CLEAR_MARK:
        if (view && view->m_imlux.m_lOverlay)
            img::Clear(static_cast<img::Id>(view->m_imlux.m_lOverlay), view->m_imlux.m_lKeyColor);
        return true;
    case ID_HIDE_TARGET:
    case ID_SHOW_TARGET:
        ShowTarget(id == ID_SHOW_TARGET);
        return true;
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
    case ID_PORT_SETUP:
        if (IsCommandEnabled(id))
            OpenToolWindow(&CTorvaneDoc::m_bPortDlgOpen, new CPortDlg(&m_outputCard, g_pMainFrame));
        return true;
    case ID_CAMERA_SETUP:
        if (IsCommandEnabled(id))
            OpenToolWindow(&CTorvaneDoc::m_bCameraDlgOpen,
                           new CCameraSettingsDlg(&m_productSettings, g_pMainFrame));
        return true;
    case ID_LOGIN:
        if (IsCommandEnabled(id)) {
            CLoginDlg dialog(m_users, g_pMainFrame);
            if (dialog.exec() == QDialog::Accepted)
                SetFlag(&CTorvaneDoc::m_bLoggedIn, true);
        }
        return true;
    case ID_LOGOUT:
        if (IsCommandEnabled(id) && AskLogout(g_pMainFrame))
            SetFlag(&CTorvaneDoc::m_bLoggedIn, false); // open tool windows stay open
        return true;
    case ID_TEACH:
        if (IsCommandEnabled(id))
            OpenToolWindow(&CTorvaneDoc::m_bTeachOpen, NewTeachSheet(this, g_pMainFrame));
        return true;
    default:
        return false;
    }
}

void CTorvaneDoc::ShowCameraMenu(QPoint globalPos, QWidget* owner) {
    QMenu menu(owner);
    BuildCameraMenu(&menu);
    menu.exec(globalPos);
}

void CTorvaneDoc::BuildCameraMenu(QMenu* menu) {
    ::BuildCameraMenu(menu, this);
}

void CTorvaneDoc::HideAllTargets() {
    for (CTargetWnd* target : {m_pTarget1.data(), m_pTarget2.data(), m_pTarget3.data()}) {
        if (target)
            target->hide();
    }
}

void CTorvaneDoc::ShowTarget(bool show) {
    CCameraView* view = m_pActiveView;
    QWidget* target = nullptr;
    if (view && view == static_cast<CCameraView*>(g_pCCDView1))
        target = m_pTarget1;
    else if (view && view == static_cast<CCameraView*>(g_pCCDView2))
        target = m_pTarget2;
    if (target)
        target->setVisible(show);
}

void CTorvaneDoc::ApplyLayout(DisplayMode mode) {
    m_strDisplayMode = DisplayModeName(mode);
    HideAllTargets();
    if (!g_pMainFrame)
        return;
    const int W = g_nScreenWidth;
    const int H = g_nScreenHeight;
    CThinSplitterWnd& outer = *g_pMainFrame->m_wndOuterSplitter;
    CThinSplitterWnd& result = *g_pMainFrame->m_wndResultSplitter;
    CThinSplitterWnd& grid = *g_pMainFrame->m_wndGridSplitter;
    auto resetGrid = [&grid] {
        for (int i = 0; i < 2; ++i) {
            grid.SetRowInfo(i, 0, 0);
            grid.SetColumnInfo(i, 0, 0);
        }
    };
    auto zoomTo = [](CCameraView* view, int start) {
        if (view) {
            view->m_nMagnify = start;
            view->StepMagnify(true);
        }
    };

    switch (mode) {
    case DisplayMode::LeftRight:
        outer.SetRowInfo(0, H, H);
        result.SetColumnInfo(0, W, W);
        grid.SetRowInfo(0, H, 1);
        grid.SetColumnInfo(1, W / 2, 1);
        break;
    case DisplayMode::OnlyLeft:
        resetGrid();
        grid.SetRowInfo(0, H, 1);
        grid.SetColumnInfo(1, W, 1);
        break;
    case DisplayMode::OnlyRight:
        resetGrid();
        grid.SetRowInfo(0, H, 1);
        grid.SetColumnInfo(2, W, 1);
        break;
    case DisplayMode::UpDown:
        outer.SetRowInfo(0, H, H);
        result.SetColumnInfo(0, W, W);
        grid.SetRowInfo(0, H / 2, 1);
        grid.SetColumnInfo(1, W, 1);
        grid.SetRowInfo(1, H / 2, 1);
        break;
    }
    outer.RecalcLayout();
    result.RecalcLayout();
    grid.RecalcLayout();

    switch (mode) {
    case DisplayMode::LeftRight:
        zoomTo(g_pCCDView1, 0);
        zoomTo(g_pCCDView2, 0);
        break;
    case DisplayMode::OnlyLeft:
        zoomTo(g_pCCDView1, 1);
        break;
    case DisplayMode::OnlyRight:
        zoomTo(g_pCCDView2, 1);
        break;
    case DisplayMode::UpDown:
        zoomTo(g_pCCDView1, 0);
        zoomTo(g_pCCDView3, 0);
        break;
    }
}

void CTorvaneDoc::OpenToolWindow(bool CTorvaneDoc::*flag, QDialog* window) {
    SetFlag(flag, true);
    window->setAttribute(Qt::WA_DeleteOnClose);
    connect(window, &QObject::destroyed, this, [this, flag] { SetFlag(flag, false); });
    window->show();
    // Centred on the screen: the full-screen main window reaches beyond its edges.
    if (g_nScreenWidth > 0 && g_nScreenHeight > 0)
        window->move((g_nScreenWidth - window->width()) / 2,
                     (g_nScreenHeight - window->height()) / 2);
    window->raise();
    window->activateWindow(); // the keyboard goes to the new window
}

void CTorvaneDoc::SetFlag(bool CTorvaneDoc::*flag, bool value) {
    if (this->*flag == value)
        return;
    this->*flag = value;
    emit CommandStateChanged();
}

void CTorvaneDoc::ReadDisplayMode() {
    m_bDisplayModeRead = true;
    if (auto mode = ParseDisplayMode(ReadSetting(setup::kDisplayMode)))
        m_strDisplayMode = DisplayModeName(*mode);
}

void CTorvaneDoc::ApplyDisplayMode() {
    if (auto mode = ParseDisplayMode(m_strDisplayMode))
        ApplyLayout(*mode);
}

bool CTorvaneDoc::WriteDisplayMode() const {
    if (!m_bDisplayModeRead)
        return false;
    return WriteSetting(setup::kDisplayMode, m_strDisplayMode);
}

void CTorvaneDoc::OnFileOpen() {
    QWidget* parent = g_pMainFrame;
    const QString path = QFileDialog::getOpenFileName(
        parent, QString(), QString(), tr("BMP Files(*.bmp);;TIFF Files(*.tiff);;RAW Files(*.raw)"));
    if (path.isEmpty())
        return;
    CCameraView* view = m_pActiveView;
    if (!view) {
        QMessageBox::information(parent, QString(), tr("请先单击图像区(CCD1--CCD3)."));
        return;
    }
    if (view->m_imlux.m_lImage)
        img::LoadFile(path.toStdString(), static_cast<img::Id>(view->m_imlux.m_lImage));
}

void CTorvaneDoc::OnFlipSet() {
    CCameraView* view = m_pActiveView;
    if (!view || view->m_nViewNo < 1 || view->m_nViewNo > 3)
        return;
    auto* dialog = new CFlipDlg(this, view);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->move(view->mapToGlobal(view->rect().center()) - dialog->rect().center());
}

void CTorvaneDoc::OnAbout() {
    CAboutDlg dialog(g_pMainFrame);
    dialog.exec();
}

void CTorvaneDoc::OnExit() {
    WriteSetting(setup::kExecLanguage, FormatInteger(BuildLanguageCode()));
    CloseWindowsTitled("Dorvik");
    if (g_pMainFrame)
        g_pMainFrame->close();
}

void CTorvaneDoc::OnSwitchChinese() {
    // The launcher starts the other build: 0 Chinese, 1 English.
    const long otherLanguage = BuildLanguageCode() == 0 ? 1 : 0;
    if (!PostToWindowTitled("Dorvik", kWmSwitchLanguage, 0, otherLanguage)) {
        QMessageBox::warning(g_pMainFrame, QString(),
                             otherLanguage == 0 ? tr("无法切换到中文版本!")
                                                : tr("无法切换到英文版本!"));
        return;
    }
    if (g_pMainFrame)
        g_pMainFrame->close();
}
