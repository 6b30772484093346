#include "TorvaneApp.h"

#include "AppUtil.h"
#include "Diagnostics.h"
#include "MainFrame.h"
#include "OperatorMessage.h"
#include "Prokill.h"
#include "ServiceWatchdog.h"
#include "Spawn.h"
#include "TorvaneDoc.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

CTorvaneApp::CTorvaneApp() = default;

CTorvaneApp::~CTorvaneApp() {
    ExitInstance();
}

namespace {

// A message box where someone can answer it; a headless platform would wait forever.
void Tell(const QString& text) {
    // To the log as well: the launcher names the cause of a failed start from there.
    Report("%s\n", QString(text).replace('\n', ' ').toUtf8().constData());
    if (QGuiApplication::platformName() != "offscreen")
        QMessageBox::information(nullptr, "Torvane", text, QMessageBox::Ok);
}

} // namespace

CTorvaneApp::StartResult CTorvaneApp::InitInstance() {
    // Every file of the station lies in its own folder; without it nothing can start.
    if (CAppUtil::GetAppFolder().empty()) {
        Tell(QCoreApplication::translate(
            "CTorvaneApp", "The program's folder cannot be found; it does not start."));
        return StartResult::Failed;
    }
    switch (CAppUtil::CheckSingleInstance()) {
    case CAppUtil::SingleInstance::Alone:
        break;
    case CAppUtil::SingleInstance::AlreadyRunning:
        Tell(MessageWithDetail(
            QCoreApplication::translate("CTorvaneApp",
                                        "Program is now running,Close and then try again."),
            QString(),
            QCoreApplication::translate("CTorvaneApp",
                                        "another station of this user holds the start lock"),
            QCoreApplication::translate("CTorvaneApp", "this start ends")));
        return StartResult::AlreadyRunning;
    case CAppUtil::SingleInstance::Unchecked:
        // Without a private runtime folder neither the single-instance lock nor the window
        // endpoints can work safely.
        Tell(QCoreApplication::translate(
            "CTorvaneApp", "There is no private runtime folder (XDG_RUNTIME_DIR or "
                           "~/.cache/torvane-runtime, mode 0700), so the program does not start."));
        return StartResult::Failed;
    }
    RestartProcess(kCaptureServiceName, CAppUtil::GetAppFolder() + kCaptureServiceName);

    m_pDoc = std::make_unique<CTorvaneDoc>();
    m_pFrame = std::make_unique<CMainFrame>(m_pDoc.get());
    if (!m_pFrame->Create() || !m_pFrame->InitialUpdate()) {
        EndProcess(kCaptureServiceName);
        return StartResult::Failed;
    }
    m_pFrame->hide();
    m_pFrame->setWindowTitle(kMainWindowTitle);
    if (!m_pFrame->ListenOnTitle(kMainWindowTitle))
        Report("cannot listen under the window title %s\n", kMainWindowTitle);
    return StartResult::Started;
}

void CTorvaneApp::ExitInstance() {
    m_pFrame.reset();
    m_pDoc.reset();
}
