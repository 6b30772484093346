#include "LauncherDlg.h"

#include "AboutDlg.h"
#include "Diagnostics.h"
#include "LanguageBuilds.h"
#include "LanguageSwitcher.h"
#include "Spawn.h"
#include "WindowEndpoint.h"
#include "WindowMessage.h"

#include <QCoreApplication>
#include <cstdio>

CLauncherDlg::CLauncherDlg(std::string appFolder, QWidget* parent)
    : QDialog(parent), m_strAppFolder(std::move(appFolder)), m_pEndpoint(new CWindowEndpoint(this)),
      m_pSwitcher(new CLanguageSwitcher(m_strAppFolder, this)) {
    setWindowTitle(kLauncherTitle);
    resize(9, 9);
    connect(m_pEndpoint, &CWindowEndpoint::messageReceived, this, &CLauncherDlg::OnWindowMessage);
}

CLauncherDlg::~CLauncherDlg() = default;

bool CLauncherDlg::Listen() {
    return m_pEndpoint->Listen(kLauncherTitle);
}

void CLauncherDlg::StartConfiguredBuild() {
    const std::string path = m_strAppFolder + StartBuildName(ReadStartLanguage());
    const pid_t station = LaunchDetached(path);
    if (station < 0)
        Report("cannot start %s\n", path.c_str());
    m_pSwitcher->NoteStarted(station);
}

void CLauncherDlg::OnWindowMessage(unsigned message, long wParam, long lParam) {
    if (message == kWmClose) {
        EndLauncher();
    } else if (message == kWmSwitchLanguage) {
        m_pSwitcher->Request(lParam);
    } else if (message == kWmSysCommand && (wParam & ~0xFL) == kIdmAboutBox) {
        auto* about = new CAboutDlg;
        about->show();
    }
}

void CLauncherDlg::EndLauncher() {
    m_pEndpoint->Close();
    QCoreApplication::exit(0);
}

void CLauncherDlg::setVisible(bool) {
    QDialog::setVisible(false);
}
