#include "TorvaneApp.h"

#include "AppUtil.h"
#include "MainFrame.h"
#include "Prokill.h"
#include "Spawn.h"
#include "TorvaneDoc.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>

CTorvaneApp::CTorvaneApp() = default;

CTorvaneApp::~CTorvaneApp() {
    ExitInstance();
}

CTorvaneApp::StartResult CTorvaneApp::InitInstance() {
    if (CAppUtil::IsAlreadyRunning()) {
        const char* text = "Program is now running,Close and then try again.";
        std::fprintf(stderr, "Torvane: %s\n", text);
        // A headless platform cannot show the box to anyone; it would wait forever.
        if (QGuiApplication::platformName() != "offscreen")
            QMessageBox::information(nullptr, "Torvane", text, QMessageBox::Ok);
        return StartResult::AlreadyRunning;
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
        std::fprintf(stderr, "Torvane: cannot listen under the window title %s\n",
                     kMainWindowTitle);
    return StartResult::Started;
}

void CTorvaneApp::ExitInstance() {
    m_pFrame.reset();
    m_pDoc.reset();
}
