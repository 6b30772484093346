#include "LauncherDlg.h"

#include "AboutDlg.h"
#include "Diagnostics.h"
#include "LanguageBuilds.h"
#include "LanguageSwitcher.h"
#include "Spawn.h"
#include "StationEnd.h"
#include "WindowEndpoint.h"
#include "WindowMessage.h"
#include "WindowTitle.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

CLauncherDlg::CLauncherDlg(std::string appFolder, QWidget* parent)
    : QDialog(parent), m_strAppFolder(std::move(appFolder)), m_pEndpoint(new CWindowEndpoint(this)),
      m_pSwitcher(new CLanguageSwitcher(m_strAppFolder, this)) {
    setWindowTitle(kLauncherTitle);
    resize(9, 9);
    connect(m_pEndpoint, &CWindowEndpoint::messageReceived, this, &CLauncherDlg::OnWindowMessage);
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, &CLauncherDlg::CheckStation);
    watch->start(100);
}

CLauncherDlg::~CLauncherDlg() = default;

bool CLauncherDlg::Listen() {
    return m_pEndpoint->Listen(kLauncherTitle);
}

void CLauncherDlg::StartConfiguredBuild() {
    const std::string name = StartBuildName(ReadStartLanguage());
    const std::string path = m_strAppFolder + name;
    const pid_t station = LaunchChild(path);
    if (station < 0)
        Report("cannot start %s\n", path.c_str());
    // Recorded even when the start failed: the negative pid makes CheckStation return early, so
    // the launcher goes on waiting.
    m_pSwitcher->NoteStarted(station, name);
}

void CLauncherDlg::CheckStation() {
    const pid_t station = m_pSwitcher->Started();
    if (station != m_nWatched) {
        // A switch replaced it: it has ended (the switch waited for that); no zombie is kept.
        if (m_nWatched > 0 && m_nWatched != m_nReaped)
            ReapChild(m_nWatched);
        m_nWatched = station;
    }
    if (station <= 0 || station == m_nReaped)
        return;
    const std::optional<int> status = ReapChild(station);
    if (!status)
        return;
    m_nReaped = station;
    const std::string& build = m_pSwitcher->StartedBuild();
    // The station that ended no longer answers: a window under the title now is another's.
    const bool otherStationRuns = FindWindowByTitle(kStationTitle);
    switch (StationEndAction(*status, m_pSwitcher->IsBusy(), otherStationRuns)) {
    case EStationEnd::kIgnore:
        return;
    case EStationEnd::kKeepWaiting:
        Report("%s was closed; the launcher waits on until Exit or a close message ends it\n",
               build.c_str());
        return;
    case EStationEnd::kEndLauncher:
        Report("%s was refused (a station runs already); the launcher ends too\n", build.c_str());
        EndLauncher();
        return;
    case EStationEnd::kReportAndEnd: {
        const std::string cause =
            LastLogWords(StationLogText(m_strAppFolder, build, station), station);
        Tell(StationEndMessage(build, *status, cause));
        m_pEndpoint->Close();
        QCoreApplication::exit(1);
        return;
    }
    }
}

void CLauncherDlg::Tell(const QString& text) {
    // The copy is flattened to one line for the log; the box below keeps the line breaks.
    Report("%s\n", QString(text).replace('\n', ' ').toUtf8().constData());
    if (QGuiApplication::platformName() != "offscreen")
        QMessageBox::critical(nullptr, kLauncherTitle, text);
}

void CLauncherDlg::OnWindowMessage(unsigned message, long wParam, long lParam) {
    if (message == kWmClose) {
        EndLauncher();
    } else if (message == kWmSwitchLanguage) {
        m_pSwitcher->Request(lParam);
    } else if (message == kWmSysCommand && (wParam & ~0xFL) == kIdmAboutBox) {
        // The low four bits are masked off, so 0x0013 matches 0x0010 too. No pointer is kept
        // because the box deletes itself.
        auto* about = new CAboutDlg;
        about->show();
    }
}

void CLauncherDlg::EndLauncher() {
    m_pEndpoint->Close();
    QCoreApplication::exit(0);
}

// show() arrives here as well, so dropping the argument covers it.
void CLauncherDlg::setVisible(bool) {
    QDialog::setVisible(false);
}
